// The reader against recordings built from header fields: each case sets a few fields, writes the
// file, opens it and checks what the reader delivers.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "WfmTestHelpers.h"
#include "testkit/WfmWriter.h"
#include "wfm/RigolWFMFile.h"

namespace {

// One row of the table. HeaderCases hands setup a fresh set of fields, writes them with samples to
// a file, and gives check the opened reader. A field that setup leaves alone keeps the value it
// had before, and several checks rely on that, such as the 1 V/div the flag cases expect.
struct THeaderCase {
  const char* name;
  std::function<void(TWfmFields&)> setup;
  std::vector<uint8_t> samples;  // the bytes from offset 272, exactly as written
  std::function<void(const TRigolWFMFile&)> check;
};

// Four samples per channel, each byte telling where it lies: 10.. for the first block, 20.. for the
// second.
const std::vector<uint8_t> kTwoBlocks = {10, 11, 12, 13, 20, 21, 22, 23};

// Sets the sample count to 4 along with the flags, because kTwoBlocks holds four bytes per
// channel. Channel 2's block then starts at 272 + 4 = 276. Other fields stay as they are.
void Flags(TWfmFields& f, uint8_t w1, uint8_t w2) {
  f.noDatapoints = 4;
  f.ch1.written = w1;
  f.ch2.written = w2;
}

// The cases are independent, so their order carries no meaning. Two-byte fields go to the file low
// byte first: 0xA4A5 in a setup is the A5 A4 of its case name.
const THeaderCase kHeaderCases[] = {
    // Signature.
    {"signature A5 A5 is valid",
     [](TWfmFields& f) { f.signature = 0xA5A5; },
     {},
     [](const TRigolWFMFile& r) { EXPECT_TRUE(r.IsValid()); }},
    {"signature A5 A4 is not valid",
     [](TWfmFields& f) { f.signature = 0xA4A5; },
     {},
     [](const TRigolWFMFile& r) { EXPECT_FALSE(r.IsValid()); }},
    {"signature A4 A5 is not valid",
     [](TWfmFields& f) { f.signature = 0xA5A4; },
     {},
     [](const TRigolWFMFile& r) { EXPECT_FALSE(r.IsValid()); }},
    {"signature 00 00 is not valid",
     [](TWfmFields& f) { f.signature = 0; },
     {},
     [](const TRigolWFMFile& r) { EXPECT_FALSE(r.IsValid()); }},

    // Active channel.
    {"active channel 0 raises",
     [](TWfmFields& f) { f.activeChannel = 0; },
     {},
     [](const TRigolWFMFile& r) { ExpectRaises([&] { (void)r.ActiveChannel(); }, "Range check error"); }},
    {"active channel 3 raises",
     [](TWfmFields& f) { f.activeChannel = 3; },
     {},
     [](const TRigolWFMFile& r) { ExpectRaises([&] { (void)r.ActiveChannel(); }, "Range check error"); }},
    {"active channel 255 raises",
     [](TWfmFields& f) { f.activeChannel = 255; },
     {},
     [](const TRigolWFMFile& r) { ExpectRaises([&] { (void)r.ActiveChannel(); }, "Range check error"); }},
    {"active channel 2",
     [](TWfmFields& f) { f.activeChannel = 2; },
     {},
     [](const TRigolWFMFile& r) { EXPECT_EQ(int(r.ActiveChannel()), 2); }},
    {"active channel 1",
     [](TWfmFields& f) { f.activeChannel = 1; },
     {},
     [](const TRigolWFMFile& r) { EXPECT_EQ(int(r.ActiveChannel()), 1); }},

    // Written flags and where channel 2's samples lie.
    {"flags 1/1: two channels, ch2 after ch1", [](TWfmFields& f) { Flags(f, 1, 1); }, kTwoBlocks,
     [](const TRigolWFMFile& r) {
       EXPECT_EQ(r.NoRecordedChannels(), 2u);
       // Code 10 at 1 V/div is (125 - 10) / 25 = 4.6 V and code 20 is 4.2 V, so a read from the
       // wrong block gives a different voltage.
       EXPECT_EQ(r.GetChannelData(1, 0), ExtendedVolts(10, 1.0));
       EXPECT_EQ(r.GetChannelData(2, 0), ExtendedVolts(20, 1.0));  // byte 272 + NoDatapoints
       EXPECT_EQ(r.GetChannelData(2, 3), ExtendedVolts(23, 1.0));
       EXPECT_EQ(r.ChannelDataOffset(1), 272u);
       EXPECT_EQ(r.ChannelDataOffset(2), 276u);
     }},
    {"flags 0/1: one channel, ch2 at 272", [](TWfmFields& f) { Flags(f, 0, 1); }, kTwoBlocks,
     [](const TRigolWFMFile& r) {
       // The flags add up to 1, so no offset is added and channel 2's samples start where channel
       // 1's would have been.
       EXPECT_EQ(r.NoRecordedChannels(), 1u);
       EXPECT_FALSE(r.GetIsChWritten(1));
       EXPECT_TRUE(r.GetIsChWritten(2));
       EXPECT_EQ(r.GetChannelData(2, 0), ExtendedVolts(10, 1.0));
       EXPECT_EQ(r.ChannelDataOffset(2), 272u);
     }},
    {"flags 1/0: one channel", [](TWfmFields& f) { Flags(f, 1, 0); }, kTwoBlocks,
     [](const TRigolWFMFile& r) {
       EXPECT_EQ(r.NoRecordedChannels(), 1u);
       EXPECT_EQ(r.GetChannelData(1, 1), ExtendedVolts(11, 1.0));
       // Channel 2 is not written here, yet reading it does not raise: it delivers the byte
       // channel 1 delivers. A caller who needs to know whether the channel was recorded has to
       // ask GetIsChWritten.
       EXPECT_EQ(r.GetChannelData(2, 1), ExtendedVolts(11, 1.0));
     }},
    {"flags 2/0: the byte 2 counts twice", [](TWfmFields& f) { Flags(f, 2, 0); }, kTwoBlocks,
     [](const TRigolWFMFile& r) {
       // The count is the sum of the raw flag bytes, 2 + 0 = 2, not the number of flags that are
       // set. A sum of 2 is also what moves channel 2 behind the first block, although its own
       // flag is 0.
       EXPECT_EQ(r.NoRecordedChannels(), 2u);
       EXPECT_FALSE(r.GetIsChWritten(2));
       EXPECT_TRUE(r.GetIsChWritten(1));
       // As a condition the flag is true for a nonzero byte, while Ord gives back the byte itself.
       // Normalising it to 1 on reading would break this and the sum above.
       EXPECT_EQ(r.GetIsChWritten(1).Ord(), 2);
       EXPECT_EQ(r.GetChannelData(2, 0), ExtendedVolts(20, 1.0));  // read at 272 + NoDatapoints
     }},
    {"flags 2/1: three, so ch2 at 272", [](TWfmFields& f) { Flags(f, 2, 1); }, kTwoBlocks,
     [](const TRigolWFMFile& r) {
       // Channel 2 is offset when the sum is exactly 2, not when it is 2 or more: with 2 + 1 = 3
       // its sample 0 is the byte at 272.
       EXPECT_EQ(r.NoRecordedChannels(), 3u);
       EXPECT_EQ(r.GetChannelData(2, 0), ExtendedVolts(10, 1.0));
     }},
    {"flags 0/0: none", [](TWfmFields& f) { Flags(f, 0, 0); }, kTwoBlocks,
     [](const TRigolWFMFile& r) { EXPECT_EQ(r.NoRecordedChannels(), 0u); }},
    {"flags 255/255 add up", [](TWfmFields& f) { Flags(f, 255, 255); }, kTwoBlocks,
     [](const TRigolWFMFile& r) { EXPECT_EQ(r.NoRecordedChannels(), 510u); }},
    {"inverted byte 2 is true and keeps 2",
     [](TWfmFields& f) { f.ch2.inverted = 2; },
     {},
     [](const TRigolWFMFile& r) {
       EXPECT_FALSE(r.GetIsChInverted(1));
       EXPECT_TRUE(r.GetIsChInverted(2));
       EXPECT_EQ(r.GetIsChInverted(2).Ord(), 2);
     }},

    // Scales and positions.
    {"scale 1000000 is 1 V/div",
     [](TWfmFields& f) { f.ch1.scaleMicroVolts = 1000000; },
     {},
     [](const TRigolWFMFile& r) { EXPECT_EQ(r.GetChScale(1), 1.0); }},
    {"scale 5000 is 0.005 V/div",
     [](TWfmFields& f) { f.ch2.scaleMicroVolts = 5000; },
     {},
     [](const TRigolWFMFile& r) { EXPECT_EQ(r.GetChScale(2), 0.005); }},
    {"scale of 2^32-1 is unsigned",
     [](TWfmFields& f) { f.ch1.scaleMicroVolts = 0xFFFFFFFFu; },
     {},
     [](const TRigolWFMFile& r) { EXPECT_DOUBLE_EQ(r.GetChScale(1), 4294.967295); }},
    {"scale orig read from its own field",
     [](TWfmFields& f) {
       // The two fields of each channel differ, and so do the channels' original scales, so a read
       // from a neighbouring field shows up in the result.
       f.ch1.scaleMicroVolts = 500000;
       f.ch1.scaleOrigMicroVolts = 2000000;
       f.ch2.scaleMicroVolts = 1000000;
       f.ch2.scaleOrigMicroVolts = 20000;
     },
     {},
     [](const TRigolWFMFile& r) {
       EXPECT_EQ(r.GetChScale(1), 0.5);
       EXPECT_EQ(r.GetChScaleOrig(1), 2.0);
       EXPECT_EQ(r.GetChScaleOrig(2), 0.02);
     }},
    {"sample codes 125, 0, 250, 255 at 1 V/div",
     [](TWfmFields& f) {
       f.noDatapoints = 4;
       f.ch1.scaleMicroVolts = 1000000;
     },
     {125, 0, 250, 255},
     [](const TRigolWFMFile& r) {
       // Code 125 is the zero line, a division is 25 codes, and higher codes are lower voltages:
       // code 0 gives 125 / 25 = 5 divisions up, code 255 gives -130 / 25 = -5.2.
       const int codes[] = {125, 0, 250, 255};
       const double nominal[] = {0.0, 5.0, -5.0, -5.2};
       for (int i = 0; i < 4; ++i) {
         SCOPED_TRACE(codes[i]);
         // The helper's result must match to the last bit, while the decimal literals below are
         // compared with a tolerance of a few units in the last place.
         EXPECT_EQ(r.GetChannelData(1, i), ExtendedVolts(codes[i], 1.0));
         EXPECT_DOUBLE_EQ(r.GetChannelData(1, i), nominal[i]);
       }
     }},
    {"sample codes at 0.005 V/div",
     [](TWfmFields& f) {
       f.noDatapoints = 4;
       f.ch1.scaleMicroVolts = 5000;
     },
     {125, 0, 250, 255},
     [](const TRigolWFMFile& r) {
       // The expected value takes the scale from the reader, since the conversion works on the
       // scale already rounded to double. In round numbers, code 0 is 5 * 0.005 = 0.025 V and code
       // 255 is -5.2 * 0.005 = -0.026 V.
       EXPECT_EQ(r.GetChannelData(1, 1), ExtendedVolts(0, r.GetChScale(1)));
       EXPECT_DOUBLE_EQ(r.GetChannelData(1, 1), 0.025);
       EXPECT_DOUBLE_EQ(r.GetChannelData(1, 3), -0.026);
     }},
    {"position -25 at 0.5 V/div",
     [](TWfmFields& f) {
       // Positions also count 25 to the division, but upwards: -25 / 25 * 0.5 = -0.5 V.
       f.ch1.scaleMicroVolts = 500000;
       f.ch1.pos = -25;
     },
     {},
     [](const TRigolWFMFile& r) { EXPECT_EQ(r.GetChPos(1), -0.5); }},
    {"position of channel 2 uses channel 2's scale",
     [](TWfmFields& f) {
       // With channel 2's scale the position is 50 / 25 * 2 = 4 V; channel 1's scale would give 2
       // V.
       f.ch1.scaleMicroVolts = 1000000;
       f.ch2.scaleMicroVolts = 2000000;
       f.ch2.pos = 50;
     },
     {},
     [](const TRigolWFMFile& r) { EXPECT_EQ(r.GetChPos(2), 4.0); }},
    {"position orig is scaled by GetChScale, not GetChScaleOrig",
     [](TWfmFields& f) {
       // The displayed scale gives 50 / 25 * 0.5 = 1 V, where the original scale would give 4 V.
       // The displayed position is 0, so mixing up the two position fields would show as well.
       f.ch1.scaleMicroVolts = 500000;
       f.ch1.scaleOrigMicroVolts = 2000000;
       f.ch1.pos = 0;
       f.ch1.posOrig = 50;
     },
     {},
     [](const TRigolWFMFile& r) {
       EXPECT_EQ(r.GetChPosOrig(1), 1.0);
       EXPECT_EQ(r.GetChPos(1), 0.0);
     }},
    {"smallint FF FF is -1, word 65535",
     [](TWfmFields& f) {
       f.ch1.scaleMicroVolts = 1000000;
       f.ch1.pos = -1;
     },
     {},
     [](const TRigolWFMFile& r) {
       // Channel 1's position lies at bytes 40 and 41. The same two bytes are read by each typed
       // getter, and only the signed one gives the -1 that GetChPos needs: -1 / 25 * 1 V = -0.04
       // V.
       EXPECT_EQ(r.GetAsByte(40), 0xFF);
       EXPECT_EQ(r.GetAsByte(41), 0xFF);
       EXPECT_EQ(r.GetAsSmallint(40), -1);
       EXPECT_EQ(r.GetAsWord(40), 65535);
       EXPECT_DOUBLE_EQ(r.GetChPos(1), -0.04);
     }},

    // Attenuation.
    {"attenuation 0x4120 is 10",
     [](TWfmFields& f) { f.ch2.attenuation = 0x4120; },
     {},
     [](const TRigolWFMFile& r) { EXPECT_EQ(r.GetChAttenuation(2), 10); }},
    {"attenuation 0x0000 raises",
     [](TWfmFields& f) { f.ch1.attenuation = 0; },
     {},
     [](const TRigolWFMFile& r) {
       // An unknown code raises when the attenuation is asked for, not when the file is opened, so
       // the rest of the recording stays readable.
       ExpectRaises([&] { (void)r.GetChAttenuation(1); }, "Unknown attenuation used.");
       EXPECT_EQ(r.GetChAttenuation(2), 1);  // the other channel is unaffected
     }},
    {"attenuation of the other byte order raises",
     [](TWfmFields& f) { f.ch1.attenuation = 0x2041; },
     {},
     [](const TRigolWFMFile& r) {
       // 0x2041 is the code for 10 with its bytes exchanged. The reader does not try the other
       // order.
       ExpectRaises([&] { (void)r.GetChAttenuation(1); }, "Unknown attenuation used.");
     }},

    // Time base and trigger.
    {"time scale 10^9 ps is 1 ms/div",
     [](TWfmFields& f) { f.timeScalePicoseconds = 1000000000; },
     {},
     [](const TRigolWFMFile& r) { EXPECT_EQ(r.TimeScale(), 0.001); }},
    {"time delay -500000 ps",
     [](TWfmFields& f) { f.timeDelayPicoseconds = -500000; },
     {},
     [](const TRigolWFMFile& r) { EXPECT_EQ(r.TimeDelay(), -5e-7); }},
    {"time scale 2^63 is positive",
     [](TWfmFields& f) { f.timeScalePicoseconds = uint64_t(1) << 63; },
     {},
     [](const TRigolWFMFile& r) {
       // Read as signed, this field would turn negative. As unsigned it is 2^63 ps, about 9.2
       // million seconds.
       EXPECT_GT(r.TimeScale(), 0.0);
       EXPECT_DOUBLE_EQ(r.TimeScale(), 9223372.036854775808);
     }},
    {"eight FF bytes: UINT64 max, Int64 -1",
     [](TWfmFields& f) {
       // The time scale takes bytes 84 to 91 and the delay bytes 92 to 99, so both fields hold FF
       // throughout and differ only in how they are read.
       f.timeScalePicoseconds = std::numeric_limits<uint64_t>::max();
       f.timeDelayPicoseconds = -1;
     },
     {},
     [](const TRigolWFMFile& r) {
       EXPECT_EQ(r.GetAsUINT64(84), std::numeric_limits<uint64_t>::max());
       EXPECT_EQ(r.GetAsInt64(84), -1);
       EXPECT_EQ(r.GetAsUINT64(92), std::numeric_limits<uint64_t>::max());
       EXPECT_DOUBLE_EQ(r.TimeScale(), 18446744.073709551615);
       EXPECT_EQ(r.TimeDelay(), -1e-12);
     }},
    {"time delay most negative",
     [](TWfmFields& f) { f.timeDelayPicoseconds = std::numeric_limits<int64_t>::min(); },
     {},
     [](const TRigolWFMFile& r) { EXPECT_DOUBLE_EQ(r.TimeDelay(), -9223372.036854775808); }},
    {"acquisition time base and delay are read apart from the displayed ones",
     [](TWfmFields& f) {
       // All four values differ, so each getter can match only its own field. In seconds, 500000
       // ps is 5e-7 and -432000000 ps is -0.000432.
       f.timeScalePicoseconds = 1000000000;
       f.timeDelayPicoseconds = 0;
       f.timeScaleOrigPicoseconds = 500000;
       f.timeDelayOrigPicoseconds = -432000000;
     },
     {},
     [](const TRigolWFMFile& r) {
       EXPECT_EQ(r.TimeScale(), 0.001);
       EXPECT_EQ(r.TimeDelay(), 0.0);
       EXPECT_EQ(r.TimeScaleOrig(), 5e-7);
       EXPECT_EQ(r.TimeDelayOrig(), -0.000432);
     }},
    {"acquisition time base is unsigned, its delay signed",
     [](TWfmFields& f) {
       // Assigning -1 sets all 64 bits of the field. TimeScaleOrig must read them as 2^64 - 1 ps,
       // while the same bits in the delay are -1 ps.
       f.timeScaleOrigPicoseconds = -1;
       f.timeScalePicoseconds = std::numeric_limits<uint64_t>::max();
       f.timeDelayOrigPicoseconds = -1;
     },
     {},
     [](const TRigolWFMFile& r) {
       EXPECT_DOUBLE_EQ(r.TimeScaleOrig(), 18446744.073709551615);
       EXPECT_EQ(r.TimeDelayOrig(), -1e-12);
     }},
    {"sampling frequency is the single value widened",
     [](TWfmFields& f) { f.samplingFrequency = 6826.667f; },
     {},
     [](const TRigolWFMFile& r) {
       // The expected value is the float widened, because the double literal 6826.667 is a
       // slightly different number and would not compare equal.
       EXPECT_EQ(r.SamplingFrequency(), static_cast<double>(6826.667f));
       EXPECT_EQ(r.GetAsSingle(100), 6826.667f);
     }},
    {"trigger mode byte 7 is delivered unchanged",
     [](TWfmFields& f) { f.triggerMode = 7; },
     {},
     [](const TRigolWFMFile& r) { EXPECT_EQ(int(r.TriggerMode()), 7); }},
    {"trigger mode and source names",
     [](TWfmFields& f) {
       f.triggerMode = 6;
       f.triggerSource = 4;
     },
     {},
     [](const TRigolWFMFile& r) {
       EXPECT_EQ(r.TriggerMode(), tmDuration);
       EXPECT_EQ(r.TriggerSource(), tsAC_line);
     }},
    {"trigger source byte 200 unchanged",
     [](TWfmFields& f) { f.triggerSource = 200; },
     {},
     [](const TRigolWFMFile& r) { EXPECT_EQ(int(r.TriggerSource()), 200); }},
    {"sample count is unsigned",
     [](TWfmFields& f) { f.noDatapoints = 0xFFFFFFFFu; },
     {},
     [](const TRigolWFMFile& r) { EXPECT_EQ(r.NoDatapoints(), 0xFFFFFFFFu); }},

    // The typed reads at the flag bytes.
    {"boolean of byte 2 is true and keeps 2",
     [](TWfmFields& f) {
       // Bytes 49 and 73, read below, are the written flags of channels 1 and 2.
       f.ch1.written = 2;
       f.ch2.written = 0;
     },
     {},
     [](const TRigolWFMFile& r) {
       EXPECT_TRUE(r.GetAsBoolean(49));
       EXPECT_EQ(r.GetAsBoolean(49).Ord(), 2);
       EXPECT_FALSE(r.GetAsBoolean(73));
       EXPECT_EQ(r.GetAsBoolean(73).Ord(), 0);
     }},

    // Sample offsets that do not fit 32 bits.
    {"sample index overflowing with 272", [](TWfmFields& f) { Flags(f, 1, 1); }, kTwoBlocks,
     [](const TRigolWFMFile& r) {
       // Offsets are 32-bit and a sum that does not fit raises instead of wrapping round to a
       // header byte. The second index is the smallest that fails: 272 + (0xFFFFFFFF - 271) =
       // 2^32.
       ExpectRaises([&] { (void)r.GetChannelData(1, 0xFFFFFFFFu); }, "Integer overflow");
       ExpectRaises([&] { (void)r.GetChannelData(1, 0xFFFFFFFFu - 271); }, "Integer overflow");
     }},
    {"sample index overflowing with channel 2's offset", [](TWfmFields& f) { Flags(f, 1, 1); }, kTwoBlocks,
     [](const TRigolWFMFile& r) {
       // Channel 2 adds 4 more, so its limit is 4 lower: last - 3 gives 276 + last - 3 = 2^32, the
       // first sum that does not fit.
       const uint32_t last = 0xFFFFFFFFu - 272;  // 272 + last fits exactly
       ExpectRaises([&] { (void)r.GetChannelData(2, last); }, "Integer overflow");
       ExpectRaises([&] { (void)r.GetChannelData(2, last - 3); }, "Integer overflow");
       // Without the offset the same index fits, and the read lies past the end of the file.
       ExpectRaises([&] { (void)r.GetChannelData(1, last - 1); }, "beyond the end");
       // Here 276 + last - 5 = 0xFFFFFFFE fits, so the failure comes from the file's size and not
       // from the arithmetic.
       ExpectRaises([&] { (void)r.GetChannelData(2, last - 5); }, "beyond the end");
     }},
    {"sample index past the end of the file", [](TWfmFields& f) { Flags(f, 1, 1); }, kTwoBlocks,
     [](const TRigolWFMFile& r) {
       // The file has 272 + 8 = 280 bytes. Channel 2's sample 3 is byte 279, the last one, and
       // sample 4 would be byte 280.
       EXPECT_EQ(r.GetChannelData(2, 3), ExtendedVolts(23, 1.0));
       ExpectRaises([&] { (void)r.GetChannelData(2, 4); }, "beyond the end");
       // The index is not checked against NoDatapoints: channel 1's sample 4 is channel 2's sample 0.
       EXPECT_EQ(r.GetChannelData(1, 4), ExtendedVolts(20, 1.0));
     }},
};

// Runs the table. The case name goes into the trace, so a failure inside a shared check function
// can be told from the others.
TEST(RigolWFMFileTest, HeaderCases) {
  TTestDir dir;
  int n = 0;
  for (const THeaderCase& c : kHeaderCases) {
    SCOPED_TRACE(c.name);
    TWfmFields fields;
    // Both flags are set before setup runs, so that a case which says nothing about them has two
    // written channels and a case which calls Flags still has the last word.
    fields.ch1.written = 1;
    fields.ch2.written = 1;
    c.setup(fields);
    auto reader = OpenBytes(dir, QStringLiteral("case%1.wfm").arg(n++), BuildWfm(fields, c.samples));
    c.check(*reader);
  }
}

TEST(RigolWFMFileTest, AttenuationCodes) {
  const struct {
    uint16_t code;
    int32_t factor;
  } cases[] = {{0x3F80, 1}, {0x4120, 10}, {0x42C8, 100}, {0x43FA, 500}, {0x447A, 1000}};
  TTestDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    EXPECT_EQ(AttValToIntValue(TRigolAttenuation(c.code)), c.factor);
    // The code is the high half of the single-precision factor.
    const float f = static_cast<float>(c.factor);
    // For factor 10 the float's bits are 0x41200000, and the shift leaves 0x4120. The bits are
    // copied with memcpy because reading a float through an integer pointer is undefined
    // behaviour.
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    EXPECT_EQ(bits >> 16, c.code);
    TWfmFields fields;
    fields.ch1.attenuation = c.code;
    fields.ch2.attenuation = c.code;
    auto reader = OpenBytes(dir, QStringLiteral("att%1.wfm").arg(c.factor), BuildWfm(fields, {}));
    EXPECT_EQ(reader->GetChAttenuation(1), c.factor);
    EXPECT_EQ(reader->GetChAttenuation(2), c.factor);
  }
  // 0x3F81 and 0x447B are one above valid codes, and 0x4000 is the high half of 2.0. A code must
  // therefore be one of the listed ones, not merely the top of some float.
  for (uint16_t bad : {0x0000, 0x3F81, 0x4000, 0xFFFF, 0x447B}) {
    SCOPED_TRACE(bad);
    const std::string msg =
        ExpectRaises([&] { AttValToIntValue(TRigolAttenuation(bad)); }, "Unknown attenuation used.");
    // Elsewhere ExpectRaises is given just a part of the message; this compares the whole text.
    EXPECT_EQ(msg, "Unknown attenuation used.");
  }
}

TEST(RigolWFMFileTest, ChannelNumberIsRangeChecked) {
  // The large values have valid low parts: 257 is 1 in its low byte, and 2^32 + 1 and 2^32 + 2 are
  // 1 and 2 in their low 32 bits. The check has to come before the number is narrowed, or these
  // would pass as channels.
  for (long long bad : {0LL, 3LL, -1LL, 255LL, 256LL + 1, (1LL << 32) + 1, (1LL << 32) + 2}) {
    SCOPED_TRACE(bad);
    ExpectRaises([&] { TRigolChNum ch(bad); }, "Range check error");
  }
  // The range check must hold for unsigned and narrow argument types too, not only for the signed
  // 64-bit values above.
  ExpectRaises([] { TRigolChNum ch(uint64_t(0x100000001)); }, "Range check error");
  ExpectRaises([] { TRigolChNum ch(uint8_t(0)); }, "Range check error");
  EXPECT_EQ(int(TRigolChNum(1)), 1);
  EXPECT_EQ(int(TRigolChNum(uint8_t(2))), 2);
  EXPECT_EQ(int(TRigolChNum(2ull)), 2);

  // A per-channel operation converts its argument before it reads anything.
  TTestDir dir;
  auto reader = OpenBytes(dir, QStringLiteral("ch.wfm"), BuildWfm(TWfmFields{}, {}));
  ExpectRaises([&] { (void)reader->GetChScale(3); }, "Range check error");
  ExpectRaises([&] { (void)reader->GetChannelData(0, 0); }, "Range check error");
}

// Every code at several scales: the reader's conversion equals the formula computed at run time.
TEST(RigolWFMFileTest, EveryCodeAtSeveralScalesIsExact) {
  std::vector<uint8_t> codes(256);
  for (int c = 0; c < 256; ++c) codes[c] = static_cast<uint8_t>(c);
  // The last two scales are above 2^31, so a signed read of the field would make them negative.
  const uint32_t scales[] = {1u,      7u,       2000u,    5000u,    10000u,     200000u,  333333u,
                             999999u, 1000000u, 2000000u, 5000000u, 123456789u, 3u << 30, 0xFFFFFFFFu};
  const size_t count = std::size(scales);
  TTestDir dir;
  for (size_t k = 0; k < count; ++k) {
    // Channel 2 takes the list from the back: the first round pairs 1 with 0xFFFFFFFF. The list
    // has an even number of distinct entries, so the two channels never share a scale and a mix-up
    // cannot go unnoticed.
    const uint32_t micro1 = scales[k], micro2 = scales[count - 1 - k];
    SCOPED_TRACE(testing::Message() << micro1 << " / " << micro2);
    TWfmFields fields;
    fields.noDatapoints = 256;
    fields.ch1.scaleMicroVolts = micro1;
    fields.ch2.scaleMicroVolts = micro2;
    auto reader = OpenBytes(dir, QStringLiteral("codes%1.wfm").arg(k), BuildWfm(fields, codes, codes));
    const double scale1 = reader->GetChScale(1), scale2 = reader->GetChScale(2);
    // The product is formed in extended precision and rounded to double once. Multiplying in
    // double by 1e-6 can differ in the last bit, which this exact comparison would report.
    EXPECT_EQ(scale1, static_cast<double>(static_cast<long double>(micro1) * 1e-6L));
    EXPECT_EQ(scale2, static_cast<double>(static_cast<long double>(micro2) * 1e-6L));
    // The channels alternate, each with its own scale.
    for (int c = 0; c < 256; ++c) {
      // Sample c holds code c in both blocks, so the index serves as the expected code. ASSERT
      // ends the test at the first wrong code instead of reporting hundreds.
      ASSERT_EQ(reader->GetChannelData(1, c), ExtendedVolts(c, scale1)) << "code " << c;
      ASSERT_EQ(reader->GetChannelData(2, c), ExtendedVolts(c, scale2)) << "code " << c;
    }
  }
}

// The reader keeps nothing: a byte changed in the file after Open is what the next read returns.
TEST(RigolWFMFileTest, ReadsTheFileAtTheMomentOfTheCall) {
  TTestDir dir;
  TWfmFields fields;
  fields.noDatapoints = 2;
  fields.ch1.written = 1;
  fields.ch2.written = 0;
  fields.ch1.scaleMicroVolts = 1000000;
  const QString path = dir.Write(QStringLiteral("live.wfm"), BuildWfm(fields, {125, 125}));
  TRigolWFMFile reader;
  reader.Open(path);
  EXPECT_EQ(reader.GetChScale(1), 1.0);
  // Code 125 is the zero line, so this is 0 V at any scale.
  EXPECT_EQ(reader.GetChannelData(1, 1), 0.0);

  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // The number is written in the machine's own byte order, which matches the file's low-byte-first
  // fields on a little-endian machine.
  const uint32_t twoVolts = 2000000;
  // Offset 36 is channel 1's scale, and 273 below is its sample 1, at 272 + 1.
  ASSERT_TRUE(f.seek(36));
  ASSERT_EQ(f.write(reinterpret_cast<const char*>(&twoVolts), 4), 4);
  ASSERT_TRUE(f.seek(273));
  // The length is passed explicitly, since a zero byte taken as a C string would count as empty.
  ASSERT_EQ(f.write("\x00", 1), 1);
  // QFile buffers its writes; closing flushes them, so the reads below find the new bytes in the
  // file.
  f.close();

  EXPECT_EQ(reader.GetChScale(1), 2.0);
  // Code 0 at 2 V/div is 5 * 2 = 10 V. A kept scale would give 5 V and a kept sample 0 V, so the
  // value proves that both were read again.
  EXPECT_EQ(reader.GetChannelData(1, 1), 10.0);
}

// A file shorter than its header: each read past the end fails, the ones before it succeed.
TEST(RigolWFMFileTest, ShortFileFailsAtTheFirstReadPastTheEnd) {
  TTestDir dir;
  TWfmFields fields;
  fields.timeScalePicoseconds = 2000000000;
  const QByteArray full = BuildWfm(fields, {});
  // A hundred bytes end just behind the time delay. The time scale at 84 to 91 is still whole, and
  // the sampling frequency at 100 is the first field missing.
  auto reader = OpenBytes(dir, QStringLiteral("short.wfm"), full.left(100));
  EXPECT_TRUE(reader->IsValid());
  EXPECT_EQ(reader->TimeScale(), 0.002);
  ExpectRaises([&] { (void)reader->SamplingFrequency(); }, ": 4 bytes at offset 100, file size 100.");
  ExpectRaises([&] { (void)reader->TriggerMode(); }, "beyond the end");
  ExpectRaises([&] { (void)reader->GetChannelData(1, 0); }, "beyond the end");

  // Cut inside the fields a sample conversion reads: the first of them past the end is named.
  const QByteArray oneSample = BuildWfm(fields, {0});
  // The sizes show the order of the reads: channel 1's flag, channel 2's flag, then the sample. At
  // 40 bytes the scale at 36 to 39 is still present, so the flag at 49 is the first to fail. At 73
  // bytes the last one present is byte 72, and 273 bytes just include the sample at 272.
  const struct {
    int size;
    const char* failure;  // nullptr: the sample is read
  } cuts[] = {
      {40, ": 1 byte at offset 49,"},   // channel 1's written flag
      {73, ": 1 byte at offset 73,"},   // channel 2's written flag
      {74, ": 1 byte at offset 272,"},  // every header field is there, the sample is not
      {273, nullptr},
  };
  for (const auto& c : cuts) {
    SCOPED_TRACE(c.size);
    auto cut = OpenBytes(dir, QStringLiteral("cut%1.wfm").arg(c.size), oneSample.left(c.size));
    if (c.failure)
      ExpectRaises([&] { (void)cut->GetChannelData(1, 0); }, c.failure);
    else
      EXPECT_EQ(cut->GetChannelData(1, 0), ExtendedVolts(0, cut->GetChScale(1)));
  }
}

}  // namespace
