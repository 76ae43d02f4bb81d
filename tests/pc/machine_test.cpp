// The machine's clock and its polling rules.
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/interrupts.h"
#include "platform/mouse.h"
#include "platform/ports.h"
#include "viewer/display.h"

namespace {

TEST(MachineClock, RetraceWaitReturnsAtTheStartOfTheNextRetrace) {
  pc::Machine m(pc::MachineConfig{});
  m.Run([&] {
    vx::WaitVerticalRetrace();
    EXPECT_EQ(m.now(), pc::kRetraceUnits);
    EXPECT_TRUE(m.RetraceActive());
    // Called inside a retrace, the wait goes on to the next one.
    vx::WaitVerticalRetrace();
    EXPECT_EQ(m.now(), 2 * pc::kRetraceUnits);
    EXPECT_EQ(m.frame(), 2u);
  });
}

// The fuzz targets' instant waits: every wait ends at the moment the spinning wait would,
// from the first repeated read of the retrace bit instead of the fourth.
TEST(MachineClock, InstantWaitsEndWhereSpottedWaitsEndWithFewerReads) {
  struct Run {
    std::vector<pc::Time> ends;
    size_t reads = 0;
  };
  auto run = [](bool instant) {
    pc::MachineConfig config;
    config.record_ports = true;
    config.instant_waits = instant;
    pc::Machine m(config);
    Run result;
    m.Run([&] {
      for (int i = 0; i < 3; ++i) {
        vx::WaitVerticalRetrace();
        result.ends.push_back(m.now());
      }
    });
    for (const auto& access : m.port_trace()) result.reads += access.port == 0x3DA;
    return result;
  };
  const Run spotted = run(false);
  const Run instant = run(true);
  EXPECT_EQ(spotted.ends, (std::vector<pc::Time>{pc::kRetraceUnits, 2 * pc::kRetraceUnits, 3 * pc::kRetraceUnits}));
  EXPECT_EQ(instant.ends, spotted.ends);
  EXPECT_EQ(instant.reads, 6u);  // each wait: one read, then one that sleeps to the edge it waits for
  EXPECT_GT(spotted.reads, instant.reads);
}

}  // namespace

namespace {

// A host that counts retraces, as a front end would.
struct CountingHost : pc::MachineHost {
  uint64_t retraces = 0;
  void OnRetrace(uint64_t, bool) override { ++retraces; }
};

// A loop of reads: the fourth round sleeps until the next retrace (where this host's input
// comes), and reads what came then.
TEST(MachinePolling, AKeyboardLoopSleepsFromItsFourthReadAndSeesTheKeyThatCame) {
  struct KeyAtFirstRetrace : CountingHost {
    void OnRetrace(uint64_t frame, bool latest) override {
      CountingHost::OnRetrace(frame, latest);
      pc::Machine* m = pc::Machine::Current();
      m->keyboard().Enqueue(0x01);
      m->NotifyInput();
      m->DeliverKeyboard();
    }
  } host;
  pc::Machine m(pc::MachineConfig{}, &host);
  m.Run([&] {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(platform::InPort8(0x60), 0x9C);
    EXPECT_EQ(host.retraces, 0u);
    EXPECT_EQ(platform::InPort8(0x60), 0x01);
    EXPECT_EQ(host.retraces, 1u);
  });
}

// Reads that repeat but are not a loop (another access between them, or a new answer) never
// wait.
TEST(MachinePolling, ReadsBrokenByAnotherAccessOrANewAnswerNeverWait) {
  CountingHost host;
  pc::Machine m(pc::MachineConfig{}, &host);
  m.Run([&] {
    for (int round = 0; round < 4; ++round) {
      platform::InPort8(0x60);
      platform::InPort8(0x60);
      platform::OutPort8(0x20, 0x20);
    }
    platform::MouseRegisters r;
    for (int x = 0; x < 6; ++x) {
      m.mouse().MoveTo(100 + x, 100);
      r = {};
      r.ax = 3;
      platform::MouseInterrupt(r);
    }
    EXPECT_EQ(host.retraces, 0u);
  });
}

// A headless host is called at each wait once the clock has reached its end, so that it may
// give its own event loop a turn (the web page's browser).
struct TurnTakingHost : pc::MachineHost {
  pc::Machine* machine = nullptr;
  std::vector<std::pair<pc::Time, pc::Time>> turns;  // (until, the clock then)
  void WaitEvents(pc::Time until) override { turns.emplace_back(until, machine->now()); }
};

TEST(MachineWaiting, AHeadlessHostHasATurnAtTheEndOfEachWait) {
  TurnTakingHost host;
  pc::Machine m(pc::MachineConfig{}, &host);
  host.machine = &m;
  m.Run([&] { vx::WaitVerticalRetrace(); });
  ASSERT_FALSE(host.turns.empty());
  for (const auto& [until, now] : host.turns) EXPECT_EQ(now, until);
  EXPECT_EQ(host.turns.back().first, pc::kRetraceUnits);
}

// A real-time host on a clock of its own, which moves to the end of each wait.
struct RealTimeHost : pc::MachineHost {
  pc::Machine* machine = nullptr;
  pc::Time clock = 0;
  std::vector<bool> for_input;  // WaitEndsOnInput at each WaitEvents
  bool RealTime() const override { return true; }
  pc::Time WallTime() override { return clock; }
  void WaitEvents(pc::Time until) override {
    for_input.push_back(machine->WaitEndsOnInput());
    clock = until;
  }
};

TEST(MachineWaiting, ARealTimeHostLearnsWhichWaitsEndOnInput) {
  RealTimeHost host;
  pc::Machine m(pc::MachineConfig{}, &host);
  host.machine = &m;
  m.Run([&] {
    platform::MouseRegisters r;
    // Three rounds of the same answer make a wait loop; the fourth read waits.
    for (int i = 0; i < 4; ++i) {
      r = {};
      r.ax = 3;
      platform::MouseInterrupt(r);
    }
    ASSERT_FALSE(host.for_input.empty());
    EXPECT_TRUE(host.for_input.back());  // an unchanged mouse: the wait ends on input
    host.for_input.clear();
    vx::WaitVerticalRetrace();
    ASSERT_FALSE(host.for_input.empty());
    for (bool b : host.for_input) EXPECT_FALSE(b);  // the retrace comes whatever the input
  });
  EXPECT_FALSE(m.WaitEndsOnInput());  // outside a wait
}

TEST(MachineKeyboard, EachByteComesWithItsOwnInterrupt) {
  pc::Machine m(pc::MachineConfig{});
  static int calls;
  static uint8_t seen[4];
  calls = 0;
  m.Run([&] {
    EXPECT_EQ(platform::InPort8(0x60), 0x9C);
    platform::SetInterruptVector(platform::kKeyboardVector, [] {
      seen[calls++ & 3] = platform::InPort8(0x60);
      platform::OutPort8(0x20, 0x20);
    });
    m.keyboard().Enqueue({0xE0, 0x48});
    m.DeliverKeyboard();
  });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(seen[0], 0xE0);
  EXPECT_EQ(seen[1], 0x48);
}

TEST(MachineTimer, TheTimerInterruptFiresEveryDivisorInputClocks) {
  pc::Machine m(pc::MachineConfig{});
  m.Run([&] {
    // 18.2 interrupts a second at the standard rate; the BIOS handler counts them.
    m.SleepUntil(pc::kUnitsPerSecond, false);
    EXPECT_EQ(m.bios_timer_ticks(), 18u);
    // Divisor 11932: 100 a second.
    platform::OutPort8(0x43, 0x36);
    platform::OutPort8(0x40, 11932 & 0xFF);
    platform::OutPort8(0x40, 11932 >> 8);
    const uint32_t before = m.bios_timer_ticks();
    m.SleepUntil(2 * pc::kUnitsPerSecond, false);
    EXPECT_NEAR(static_cast<double>(m.bios_timer_ticks() - before), 100.0, 1.0);
    EXPECT_EQ(m.audio_frames(), 2u * 44100u);
  });
}

}  // namespace
