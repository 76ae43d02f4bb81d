// The page view: instant view, slides, position bar and line inversion, as the planes show them.
#include "viewer/page_view.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "pc/machine.h"
#include "shell/navigation.h"
#include "viewer/articles.h"
#include "viewer/display.h"

namespace {

// The page area of each plane: 240 rows of 80 bytes from row 103, that is bytes 8240 up to but not
// including 27440 (343 × 80).
constexpr int kPageTop = 103;
constexpr int kPageRows = 240;

// Fills buffer b with a pattern that differs in every buffer, row and byte.
void FillColumns() {
  // Buffers 1 to 21 are filled and buffer 0 is left alone. A buffer row is 40 bytes, so i / 40 is
  // the row: for buffer 1, byte 40 (row 1, byte 0) gets 37 + 440 + 5 = 482, kept as 226.
  for (int b = 1; b <= 21; ++b)
    for (uint32_t i = 0; i < vx::ColumnBufferBytes; ++i)
      vx::ColumnTable[b][i] = static_cast<uint8_t>(b * 37 + i * 11 + (i / 40) * 5);
}

// What the page area of plane 3 should hold: the 80-byte window at `shift` of the strip a|b|c.
std::vector<uint8_t> StripWindow(int a, int b, int c, int shift) {
  std::vector<uint8_t> page;
  for (int i = 0; i < kPageRows; ++i) {
    for (int x = 0; x < 80; ++x) {
      // The strip is three 40-byte buffer rows side by side, 120 bytes wide, and page byte x shows
      // strip byte shift + x. With shift 4, x = 78 reads strip byte 82, which is byte 2 of buffer
      // c's row.
      const int strip = shift + x;
      const int column = strip < 40 ? a : strip < 80 ? b : c;
      page.push_back(vx::ColumnTable[column][40 * i + strip % 40]);
    }
  }
  return page;
}

std::vector<uint8_t> PageArea(const pc::Vga& vga, int plane = 3) {
  const uint8_t* p = vga.plane(plane);
  return std::vector<uint8_t>(p + kPageTop * 80, p + (kPageTop + kPageRows) * 80);
}

// Keeps plane 3's page area at every retrace: the frames the reader sees during a slide.
class FrameRecorder : public pc::MachineHost {
 public:
  // One frame is kept per retrace, so the number of frames is the number of retraces the view
  // waited for.
  void OnRetrace(uint64_t, bool) override { frames.push_back(PageArea(machine->vga())); }
  pc::Machine* machine = nullptr;
  std::vector<std::vector<uint8_t>> frames;
};

class PageViewTest : public ::testing::Test {
 protected:
  // recorder_ is declared before machine_, so it is built before the machine that is given its
  // address, and it outlives that machine. Its machine pointer can only be set once machine_
  // exists.
  PageViewTest() : machine_(pc::MachineConfig{}, &recorder_) { recorder_.machine = &machine_; }
  void SetUp() override {
    machine_.Run([&] {
      vx::AllocateColumnBuffers();
      FillColumns();
    });
    // The title picture lies in planes 0..2: the page view must leave it alone.
    for (int p = 0; p < 3; ++p)
      for (uint32_t i = 0; i < pc::Vga::kPlaneBytes; ++i)
        machine_.vga().plane(p)[i] = static_cast<uint8_t>(i * (p + 3));
    // Kept after the fill so that every test can check that planes 0 to 2 end as they began.
    for (int p = 0; p < 3; ++p)
      picture_[p] = std::vector<uint8_t>(machine_.vga().plane(p), machine_.vga().plane(p) + 65536);
  }
  void ExpectPictureUntouched() {
    for (int p = 0; p < 3; ++p)
      EXPECT_EQ(std::vector<uint8_t>(machine_.vga().plane(p), machine_.vga().plane(p) + 65536), picture_[p]) << p;
  }

  FrameRecorder recorder_;
  pc::Machine machine_;
  std::array<std::vector<uint8_t>, 3> picture_;
};

TEST_F(PageViewTest, InstantViewShowsTwoBuffersSideBySide) {
  // At shift 0 the window covers strip bytes 0 to 79 only, so buffer 7 is passed to StripWindow
  // but never read.
  machine_.Run([&] { vx::ShowColumns(5, vx::ShowInstant); });
  EXPECT_EQ(PageArea(machine_.vga()), StripWindow(5, 6, 7, 0));
  // The view leaves only plane 3 selected for writing, which is mask 8.
  EXPECT_EQ(machine_.vga().map_mask(), 8);
  // No frame is recorded, so the instant view waits for no retrace.
  EXPECT_TRUE(recorder_.frames.empty());
  ExpectPictureUntouched();
}

TEST_F(PageViewTest, SlideForwardMovesFourBytesPerRetraceAndEndsOnTheNextInstantView) {
  machine_.Run([&] { vx::ShowColumns(3, vx::SlideForward); });
  // Ten steps of 4 bytes cover the 40-byte width of one buffer.
  ASSERT_EQ(recorder_.frames.size(), 10u);
  // Step s shows the window at 4s. Step 10 is at shift 40, which is buffers 4|5, so the last frame
  // must equal the instant view of buffer 4.
  for (int s = 1; s <= 10; ++s) EXPECT_EQ(recorder_.frames[s - 1], StripWindow(3, 4, 5, 4 * s)) << "step " << s;
  const auto slid = PageArea(machine_.vga());
  machine_.Run([&] { vx::ShowColumns(4, vx::ShowInstant); });
  EXPECT_EQ(slid, PageArea(machine_.vga()));
  ExpectPictureUntouched();
}

TEST_F(PageViewTest, SlideBackMovesFourBytesPerRetraceAndEndsOnThePreviousInstantView) {
  machine_.Run([&] { vx::ShowColumns(3, vx::SlideBack); });
  ASSERT_EQ(recorder_.frames.size(), 10u);
  // The backward slide starts one step short of the old view, at shift 36 of 2|3|4. It ends at
  // shift 0, which is the instant view of buffer 2.
  for (int step = 0; step < 10; ++step)
    EXPECT_EQ(recorder_.frames[step], StripWindow(2, 3, 4, 4 * (9 - step))) << "step " << step;
  const auto slid = PageArea(machine_.vga());
  machine_.Run([&] { vx::ShowColumns(2, vx::ShowInstant); });
  EXPECT_EQ(slid, PageArea(machine_.vga()));
  ExpectPictureUntouched();
}

TEST_F(PageViewTest, TheLastPairCanBeReachedWithoutShowingBufferTwentyOne) {
  // Sliding forward from 18 ends at 19|20; at shift 0 the window never reaches the third buffer,
  // 21.
  machine_.Run([&] { vx::ShowColumns(18, vx::SlideForward); });
  EXPECT_EQ(PageArea(machine_.vga()), StripWindow(19, 20, 21, 0));
}

TEST_F(PageViewTest, AnyOtherModeOnlySetsThePlaneMask) {
  pc::MachineConfig config;
  config.record_ports = true;
  // A fresh machine with the port trace on and no recorder. Its planes are never filled, so they
  // must stay zero.
  pc::Machine machine(config);
  machine.Run([&] {
    vx::AllocateColumnBuffers();
    FillColumns();
    vx::SetPlaneMask(1);
    // The trace is cleared after SetPlaneMask(1), so it holds only what the two ShowColumns calls
    // write.
    machine.ClearPortTrace();
    vx::ShowColumns(3, 0);
    vx::ShowColumns(3, 3);
  });
  // A 16-bit write of 0x0802 to port 0x3C4 sets index 2, the VGA map mask, to 8, which is plane 3
  // alone. Each call with mode 0 or 3 writes it once and nothing else.
  const pc::PortAccess mask8{true, 16, 0x3C4, 0x0802};
  EXPECT_EQ(machine.port_trace(), (std::vector<pc::PortAccess>{mask8, mask8}));
  for (int p = 0; p < 4; ++p) EXPECT_EQ(PageArea(machine.vga(), p), std::vector<uint8_t>(kPageRows * 80, 0)) << p;
  // Zero frames means neither call waited for a retrace.
  EXPECT_EQ(machine.frame(), 0u);
}

// The bar's first byte for a view at `left` of an article whose last left column is `last`.
int BarStart(int left, int last) { return static_cast<int>(std::lround(80.0 * (left - 1) / last)); }

// For every count from 1 to 19 and every left column, the bar covers bytes start up to start +
// BarLength − 1 of rows 380 to 383 in plane 3. With last 7, BarLength is lround(11.43) = 11 and
// left 7 starts at lround(68.57) = 69, so the bar ends exactly at byte 80.
TEST_F(PageViewTest, PositionBarForEveryColumnCount) {
  for (int last = 1; last <= 19; ++last) {
    for (int left = 1; left <= last; ++left) {
      machine_.Run([&] {
        vx::LinkTable[0] = static_cast<uint8_t>(last);
        vx::BarLength = static_cast<uint8_t>(std::lround(80.0 / last));
        vx::LeftColumn = static_cast<int16_t>(left);
        // All planes are selected first; the map_mask check below shows that the bar selects plane
        // 3 alone by itself.
        vx::SetPlaneMask(15);
        vx::DrawPositionBar();
      });
      const int start = BarStart(left, last);
      const uint8_t* plane3 = machine_.vga().plane(3);
      for (int row = 380; row <= 383; ++row)
        for (int b = 0; b < 80; ++b)
          ASSERT_EQ(plane3[row * 80 + b], b >= start && b < start + vx::BarLength ? 0xFF : 0x00)
              << "last " << last << " left " << left << " row " << row << " byte " << b;
      if (left == last) {
        EXPECT_EQ(start + vx::BarLength, 80) << last;
      }
      // Row 384 stays clear because the bar is four rows high.
      EXPECT_EQ(plane3[384 * 80], 0) << last;
      EXPECT_EQ(machine_.vga().map_mask(), 8);
    }
  }
  ExpectPictureUntouched();
}

// Before any article is loaded there is no column count: the bar stops the program with the
// run-time's division error rather than dividing by zero.
TEST_F(PageViewTest, PositionBarWithoutAnArticleEndsWithTheDivisionError) {
  bool returned = false;
  const int code = machine_.Run([&] {
    vx::LinkTable[0] = 0;
    vx::LeftColumn = 1;
    vx::DrawPositionBar();
    returned = true;
  });
  // The call never returns, and Run reports the stop with exit code 200.
  EXPECT_FALSE(returned);
  EXPECT_EQ(code, 200);
  EXPECT_EQ(machine_.last_stop().report, "Runtime error 200: division by zero.");
}

TEST_F(PageViewTest, ThreeColumnBarStartsAtZeroTwentySevenAndFiftyThree) {
  std::vector<int> starts;
  // The same machine draws all three bars, so the first lit byte of row 381 comes out as expected
  // only if each drawing clears the bar before it. The starts are lround of 0, 26.67 and 53.33.
  for (int left = 1; left <= 3; ++left) {
    machine_.Run([&] {
      vx::LinkTable[0] = 3;
      vx::BarLength = 27;
      vx::LeftColumn = static_cast<int16_t>(left);
      vx::DrawPositionBar();
    });
    const uint8_t* row = machine_.vga().plane(3) + 381 * 80;
    int first = 0;
    while (first < 80 && row[first] == 0) ++first;
    starts.push_back(first);
  }
  EXPECT_EQ(starts, (std::vector<int>{0, 27, 53}));
}

TEST_F(PageViewTest, InvertLineFlipsThirtyEightBytesOfOneLineInPlaneThree) {
  machine_.Run([&] {
    vx::ShowColumns(1, vx::ShowInstant);
    vx::SetPlaneMask(8);
  });
  const auto before = PageArea(machine_.vga());
  machine_.Run([&] { vx::InvertLine(1, 4); });
  const auto once = PageArea(machine_.vga());
  for (int i = 0; i < kPageRows; ++i) {
    for (int x = 0; x < 80; ++x) {
      const bool inside = i >= 48 && i < 64 && x >= 40 && x < 78;
      const uint8_t expected = inside ? static_cast<uint8_t>(~before[i * 80 + x]) : before[i * 80 + x];
      ASSERT_EQ(once[i * 80 + x], expected) << "row " << i << " byte " << x;
    }
  }
  // Inverting twice gives back the original bytes.
  machine_.Run([&] { vx::InvertLine(1, 4); });
  EXPECT_EQ(PageArea(machine_.vga()), before);
  ExpectPictureUntouched();
}

TEST_F(PageViewTest, InvertLineReadsPlaneThreeWhateverPlaneWasSelected) {
  machine_.Run([&] {
    vx::ShowColumns(1, vx::ShowInstant);
    // Plane 0 is made the read plane; InvertLine must still read plane 3 and leave it selected.
    vx::SetReadPlane(0);
    vx::InvertLine(0, 1);
  });
  const uint8_t* plane3 = machine_.vga().plane(3);
  EXPECT_EQ(plane3[103 * 80], static_cast<uint8_t>(~vx::ColumnTable[1][0]));
  EXPECT_EQ(plane3[118 * 80 + 37], static_cast<uint8_t>(~vx::ColumnTable[1][15 * 40 + 37]));
  EXPECT_EQ(machine_.vga().read_plane(), 3);
}

}  // namespace
