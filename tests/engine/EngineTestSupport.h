#pragma once
// A flame engine on a plain surface, with the program-wide values set to a
// desktop whose centre is the origin; the engine tests' fixtures.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/FlameEngine.h"
#include "engine/math/Random.h"
#include "engine/state/StyleMapping.h"

using namespace quelma;

// The seed that the next draw turns into Next, so a test can choose a draw.
inline uint32_t SeedBefore(uint32_t Next) {
  uint32_t inv = 134775813u; // inverse of the multiplier mod 2^32 (Newton's iteration)
  for (int i = 0; i < 5; ++i)
    inv *= 2u - 134775813u * inv;
  return (Next - 1u) * inv;
}

// Gives the display a W x H surface at (0, 0) with the surface's contents zero.
inline void UseSurface(TSurfaceDisplay& Display, int32_t W, int32_t H) {
  Display.SetSizeLimits(TRect{W, H, W, H});
  Display.SetLayeredBounds(TRect{0, 0, W, H}, false);
  TDIBmp& s = Display.FSurface;
  for (int32_t y = 0; y < s.Height; ++y)
    for (int32_t x = 0; x < s.Width; ++x)
      *s.PixelAddress(x, y) = 0;
}

// Random bytes in every pixel of S, a third of the pixels 0.
inline void FillSurfaceRandomly(TDIBmp& S, std::mt19937& Rng) {
  for (int32_t y = 0; y < S.Height; ++y)
    for (int32_t x = 0; x < S.Width; ++x)
      *S.PixelAddress(x, y) = (Rng() % 3 == 0) ? 0u : Rng();
}

// What frames left behind: every pixel of S, row by row, then the seed.
inline std::vector<uint32_t> PixelsAndSeed(const TDIBmp& S) {
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < S.Height; ++y)
    for (int32_t x = 0; x < S.Width; ++x)
      out.push_back(*S.PixelAddress(x, y));
  out.push_back(RandSeed);
  return out;
}

// Puts Form on a W x H desktop at (0, 0) whose centre is the emitters' origin.
inline void SetDesktop(TPartForm& Form, int32_t W, int32_t H) {
  Form.DesktopRect = TRect{0, 0, W, H};
  Form.OriginX = float(W) / 2;
  Form.OriginY = float(H) / 2;
}

// Puts To on From's desktop, with From's origin: a second engine beside a
// test's own.
inline void SameDesktop(TPartForm& To, const TPartForm& From) {
  To.DesktopRect = From.DesktopRect;
  To.OriginX = From.OriginX;
  To.OriginY = From.OriginY;
}

// An engine on a plain surface over a desktop (1920 x 1080 unless the test
// says otherwise) and a style beside it; the program's random seed is put
// back after each test.
class DesktopEngineTest : public ::testing::Test {
protected:
  explicit DesktopEngineTest(int32_t W = 1920, int32_t H = 1080) { SetDesktop(form, W, H); }
  void SetUp() override { FSavedSeed = RandSeed; }
  void TearDown() override { RandSeed = FSavedSeed; }

  TSurfaceDisplay display;
  TPartForm form{display};
  TStyleSettings style;

private:
  uint32_t FSavedSeed = 0;
};

// The same with the engine's fields set directly: no style applied, every
// emitter immortal, room for 20000, 33 ms frames; presents are counted.
class EngineTest : public DesktopEngineTest {
protected:
  void SetUp() override {
    DesktopEngineTest::SetUp();
    form.SurfaceOffsetX = 0;
    form.SurfaceOffsetY = 0;
    display.OnPresent = [this](const TDIBmp&, TPoint At) {
      ++presents;
      presentedAt = At;
    };
    form.FLifetime = ImmortalLife;
    form.FMaxCount = 20000;
    form.FFrameTime = 33;
  }

  int presents = 0;
  TPoint presentedAt;
};
