// The articles through the page code: DATA.002 (the size index) and DATA.001 (the texts) on a
// machine, the contents page loaded, laid out and shown, then a few of the reader's own moves:
// slides, links followed from the contents page, the next and previous article, the pointer.
//
// Input: a 4-byte little-endian length and that many bytes of moves, a 4-byte length and
// DATA.002, then DATA.001 (fuzz_input.h). Each move byte picks one step (at most 12 steps).
// A run ends normally or with the program's own run-time error stop (a file too short, say);
// anything else, a read or write outside a block among them, is a fault.
#include "viewer/articles.h"

#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "pc/machine.h"
#include "shell/input_devices.h"
#include "shell/navigation.h"
#include "shell/program_state.h"
#include "shell/startup.h"
#include "viewer/display.h"
#include "viewer/font.h"
#include "viewer/page_view.h"
#include "viewer/pointer.h"

namespace {

constexpr size_t kMaxMoves = 12;
constexpr uint8_t kContentsPage = 1;

// The pointer drawn and taken off again where the keyboard can put it: x in 0..656 (a move
// right from the middle passes the edge before the slide puts it back), y in 0..380.
void DrawPointerAt(uint8_t where) {
  vx::MouseState.current.x = static_cast<int16_t>((where & 0x0F) * 41);
  vx::MouseState.current.y = static_cast<int16_t>((where >> 4) * 25);
  vx::SavePointerBackground();
  vx::BuildPointerImage();
  vx::DrawPointer();
  vx::WaitVerticalRetrace();
  vx::RestorePointerBackground();
}

// As a click on a contents line: the line shown inverted, then its link followed.
void FollowLinkOnLine(uint8_t spot) {
  if (vx::CurrentArticle != kContentsPage) return;
  const int16_t column = spot % 2;
  const int16_t line = static_cast<int16_t>(1 + (spot / 2) % 15);
  const uint8_t target = vx::LinkTable[(vx::LeftColumn - 1) * 15 + column * 15 + line];
  if (target == 0) return;
  vx::InvertLine(column, line);
  vx::ContentsColumn = vx::LeftColumn;
  vx::CurrentArticle = target;
  vx::EnterPage();
}

void Move(uint8_t move) {
  switch (move % 6) {
    case 0: vx::NextColumn(); break;
    case 1: vx::PreviousColumn(); break;
    case 2: FollowLinkOnLine(static_cast<uint8_t>(move / 6)); break;
    case 3:
      if (vx::CurrentArticle != kContentsPage) {
        vx::CurrentArticle = static_cast<uint8_t>(vx::CurrentArticle - 1);
        vx::EnterPage();
      }
      break;
    case 4:
      if (vx::CurrentArticle != kContentsPage) {
        vx::CurrentArticle =
            vx::CurrentArticle < vx::ArticleCount ? static_cast<uint8_t>(vx::CurrentArticle + 1) : vx::ArticleCount;
        vx::EnterPage();
      }
      break;
    default: DrawPointerAt(static_cast<uint8_t>(move * 37)); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto files = fuzz::SplitFiles(data, size, 3);
  const std::vector<uint8_t> moves = std::move(files[0]);
  pc::Machine machine(fuzz::PageMachineConfig({{"DATA.002", std::move(files[1])}, {"DATA.001", std::move(files[2])}}));
  vx::ResetProgramState();

  machine.Run([&] {
    vx::InitPointer();
    vx::AllocateColumnBuffers();
    vx::EnterPageMode();
    vx::PrepareFont();
    vx::ArticleCount = vx::CountArticles();
    vx::ContentsColumn = 1;
    vx::UseMouse = false;
    vx::ReturnToContents();
    for (size_t i = 0; i < moves.size() && i < kMaxMoves; ++i) Move(moves[i]);
  });
  // A stop other than the program's end or its run-time error report is not the program's.
  if (machine.last_stop().exit_code != 0 && machine.last_stop().report.empty()) __builtin_trap();
  return 0;
}
