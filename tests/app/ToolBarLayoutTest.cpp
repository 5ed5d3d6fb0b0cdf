// The tool bar's places as a function of its width: the form's with room enough, else the room
// taken from the controls that can give some, in proportion, never below their least widths.
#include <gtest/gtest.h>

#include "app/ToolBarLayout.h"

namespace {

// A label, a box that can give 40 px, a label, a slider that can give 120 px and a percentage.
const std::vector<TToolPlace> kBar = {
    {QRect(10, 10, 30, 22), 30},  {QRect(45, 10, 100, 22), 60}, {QRect(150, 10, 40, 22), 40},
    {QRect(195, 4, 200, 32), 80}, {QRect(400, 10, 60, 22), 60},
};

TEST(ToolBarLayoutTest, RoomIsTakenInProportionDownToTheLeastWidths) {
  EXPECT_EQ(ToolBarMinimumWidth(kBar, 4), 464 - 160);
  struct {
    const char* name;
    int available;
    int boxGives, sliderGives;
  } const cases[] = {
      {"room enough", 464, 0, 0},        //
      {"wider still", 2000, 0, 0},       //
      {"one pixel short", 463, 0, 1},    // the slider, which can give more, gives it
      {"a quarter short", 424, 10, 30},  // 40 of the 160 the two can give
      {"at the least", 304, 40, 120},    //
      {"narrower than that", 200, 40, 120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<QRect> r = LayOutToolBar(kBar, c.available, 4);
    ASSERT_EQ(r.size(), kBar.size());
    EXPECT_EQ(r[0], kBar[0].Form);
    EXPECT_EQ(r[1], QRect(45, 10, 100 - c.boxGives, 22));
    EXPECT_EQ(r[2], QRect(150 - c.boxGives, 10, 40, 22));
    EXPECT_EQ(r[3], QRect(195 - c.boxGives, 4, 200 - c.sliderGives, 32));
    EXPECT_EQ(r[4], QRect(400 - c.boxGives - c.sliderGives, 10, 60, 22));
    // The gaps of the form stay.
    for (size_t i = 1; i < r.size(); ++i)
      EXPECT_EQ(r[i].left() - r[i - 1].right(), kBar[i].Form.left() - kBar[i - 1].Form.right());
  }
}

}  // namespace
