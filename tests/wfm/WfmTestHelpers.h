#pragma once
// Small helpers shared by the reader's tests.
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "platform/Errors.h"
#include "support/TestFiles.h"
#include "wfm/RigolWFMFile.h"

// The volts of a sample code at a channel scale, by the reader's formula written out at run time:
// (125 - code) as an integer, then / 250, * 10 and * scale in extended precision, rounded to double.
inline double ExtendedVolts(int code, double scale) {
  volatile int diff = 125 - code;
  volatile long double s = scale;
  const long double v = static_cast<long double>(diff) / 250.0L * 10.0L * s;
  return static_cast<double>(v);
}

// Runs `fn` and checks that it raises an exception of the program's family whose message contains
// `text`; returns the message (empty when nothing or something else was raised).
inline std::string ExpectRaises(const std::function<void()>& fn, const std::string& text) {
  try {
    fn();
  } catch (const Exception& e) {
    const std::string msg = e.Message().toStdString();
    EXPECT_NE(msg.find(text), std::string::npos) << "message: " << msg;
    return msg;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "foreign exception: " << e.what();
    return {};
  }
  ADD_FAILURE() << "nothing raised, expected \"" << text << "\"";
  return {};
}

// Writes `bytes` into `dir` and opens a reader on it.
inline std::unique_ptr<TRigolWFMFile> OpenBytes(const TTestDir& dir, const QString& name,
                                                const QByteArray& bytes) {
  auto reader = std::make_unique<TRigolWFMFile>();
  reader->Open(dir.Write(name, bytes));
  return reader;
}
