// make_art: the demo issue's title picture (a moonlit landscape over a grid) and its logo band
// ("VORNELUX #4" in blocky letters over copper bars), drawn in the title sequence's colours.
// Writes art/title.png (640x249, colours 0..7) and art/logo.png (640x96, colours 0..15).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/pack_picture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Canvas {
  int width, height;
  std::vector<int> colour;
  Canvas(int w, int h) : width(w), height(h), colour(w * h, 0) {}
  void Set(int x, int y, int c) {
    if (x >= 0 && y >= 0 && x < width && y < height) colour[y * width + x] = c;
  }
  int Get(int x, int y) const { return colour[y * width + x]; }
};

// A level between two colours, by the 4x4 ordered-dither threshold of the pixel.
int Dither(double level, int x, int y) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  const int base = static_cast<int>(std::floor(level));
  const double fraction = level - base;
  return fraction * 16 > kBayer[y & 3][x & 3] + 0.5 ? base + 1 : base;
}

uint32_t random_state = 20261212u;
int Random(int n) {
  random_state = random_state * 1103515245u + 12345u;
  return static_cast<int>((random_state >> 16) % static_cast<uint32_t>(n));
}

// ---------------------------------------------------------------------------------------------

Canvas TitlePicture() {
  Canvas c(tools::kScreenWidth, tools::kPictureHeight);
  const int horizon = 160;
  // Sky: darkest at the top, a glow towards the horizon.
  for (int y = 0; y < horizon; ++y)
    for (int x = 0; x < c.width; ++x) {
      const double t = static_cast<double>(y) / horizon;
      c.Set(x, y, Dither(0.1 + 1.9 * t * t, x, y));
    }
  // Stars, fewer near the glow.
  for (int i = 0; i < 420; ++i) {
    const int x = Random(c.width), y = Random(horizon - 30);
    if (Random(horizon) < y) continue;
    const int bright = 3 + Random(3);
    c.Set(x, y, bright);
    if (bright == 5 && Random(3) == 0) {
      c.Set(x - 1, y, 3);
      c.Set(x + 1, y, 3);
      c.Set(x, y - 1, 3);
      c.Set(x, y + 1, 3);
    }
  }
  // The moon with its halo and a few dark seas.
  const double mx = 505, my = 52, radius = 24;
  for (int y = 0; y < horizon; ++y)
    for (int x = 0; x < c.width; ++x) {
      const double d = std::hypot(x - mx, (y - my) * 1.2);
      if (d < radius) {
        int shade = 5;
        if (std::hypot(x - mx + 8, (y - my + 5) * 1.2) < 7 || std::hypot(x - mx - 6, (y - my - 8) * 1.2) < 5 ||
            std::hypot(x - mx - 9, (y - my + 9) * 1.2) < 3)
          shade = 4;
        if (d > radius - 2) shade = 4;
        c.Set(x, y, shade);
      } else if (d < radius + 14) {
        const int halo = Dither(3.0 - (d - radius) / 14 * 1.5, x, y);
        if (halo > c.Get(x, y)) c.Set(x, y, halo);
      }
    }
  // Two mountain ridges: a far one in the glow and a near, darker one.
  for (int x = 0; x < c.width; ++x) {
    const double fx = x / 640.0 * 2 * kPi;
    const int far_top =
        horizon - 24 -
        static_cast<int>(16 * std::sin(fx * 1.3 + 1.0) + 9 * std::sin(fx * 3.7 + 0.3) + 4 * std::sin(fx * 9.1));
    const int near_top =
        horizon - 8 -
        static_cast<int>(12 * std::sin(fx * 0.9 + 2.2) + 7 * std::sin(fx * 4.3 + 1.7) + 3 * std::sin(fx * 13.0 + 0.5));
    for (int y = far_top; y < horizon; ++y) c.Set(x, y, y == far_top ? 3 : 1);
    for (int y = near_top; y < horizon; ++y) c.Set(x, y, y == near_top ? 2 : 0);
  }
  // The ground: a perspective grid running to a vanishing point on the horizon.
  const double vx = 320;
  for (int y = horizon; y < c.height; ++y) {
    const int below = y - horizon;
    const double depth = 1.0 / (below + 1);  // 1 at the horizon, small near the viewer
    // Cross lines: one wherever the distance on the ground passes a whole step.
    const bool cross = below > 3 && std::floor(260.0 / below) != std::floor(260.0 / (below + 1));
    for (int x = 0; x < c.width; ++x) {
      int shade = below < 6 ? Dither(2.0 - below * 0.3, x, y) : 0;
      if (cross) shade = below > 40 ? 2 : 1;
      // Long lines: equal steps across the ground, converging at the vanishing point.
      const double u = (x - vx) * depth * 2.2;
      const double uf = u - std::floor(u);
      const double half = 0.6 * depth * 2.2;  // about a pixel, in ground units
      if (below >= 8 && (uf < half || uf > 1.0 - half)) shade = below > 40 ? 2 : 1;
      if (below == 0) shade = 3;
      c.Set(x, y, shade);
    }
  }
  // The moon's path on the ground.
  for (int y = horizon + 2; y < c.height; y += 2)
    for (int k = 0; k < 3; ++k) {
      const int x = static_cast<int>(mx + (Random(9) - 4) * (1 + (y - horizon) / 20.0));
      c.Set(x, y, 3);
    }
  return c;
}

// ---------------------------------------------------------------------------------------------
// Letters of the logo, 5 wide and 7 high.

const char* Glyph(char letter) {
  switch (letter) {
    case 'V': return "10001100011000110001010100101000100";
    case 'O': return "01110100011000110001100011000101110";
    case 'R': return "11110100011000111110101001001010001";
    case 'N': return "10001110011010110011100011000110001";
    case 'E': return "11111100001000011110100001000011111";
    case 'L': return "10000100001000010000100001000011111";
    case 'U': return "10001100011000110001100011000101110";
    case 'X': return "10001100010101000100010101000110001";
    case '#': return "01010010101111101010111110101001010";
    case '4': return "00010001100101010010111110001000010";
    default: return "00000000000000000000000000000000000";
  }
}

Canvas LogoBand() {
  Canvas c(tools::kScreenWidth, tools::kLogoHeight);
  // Copper bars: two bands of light that rise and fall across the rows.
  for (int y = 0; y < c.height; ++y) {
    const double a = std::exp(-std::pow((y - 22) / 9.0, 2)) * 4.5 + std::exp(-std::pow((y - 70) / 11.0, 2)) * 3.5;
    for (int x = 0; x < c.width; ++x) c.Set(x, y, Dither(0.3 + a + 0.6 * std::sin(x / 37.0 + y / 11.0) * 0.5, x, y));
  }
  for (int i = 0; i < 90; ++i) c.Set(Random(c.width), Random(c.height), 8 + Random(4));

  const std::string text = "VORNELUX #4";
  constexpr int kDotW = 8, kDotH = 9, kGap = 8;
  const int text_width = static_cast<int>(text.size()) * (5 * kDotW + kGap) - kGap;
  const int left = (c.width - text_width) / 2, top = (c.height - 7 * kDotH) / 2 - 2;
  auto dot = [&](char letter, int gx, int gy) {
    return gx >= 0 && gx < 5 && gy >= 0 && gy < 7 && Glyph(letter)[gy * 5 + gx] == '1';
  };
  // The shadow first, then the letters over it.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < text.size(); ++i) {
      const int cx = left + static_cast<int>(i) * (5 * kDotW + kGap);
      for (int gy = 0; gy < 7; ++gy)
        for (int gx = 0; gx < 5; ++gx) {
          if (!dot(text[i], gx, gy)) continue;
          for (int py = 0; py < kDotH; ++py)
            for (int px = 0; px < kDotW; ++px) {
              const int x = cx + gx * kDotW + px, y = top + gy * kDotH + py;
              if (pass == 0) {
                c.Set(x + 5, y + 5, 1);
                continue;
              }
              // A gradient from the top of the letters down, with bevelled edges on each block
              // where it borders the outside.
              const int gradient = 15 - (gy * kDotH + py) * 6 / (7 * kDotH);
              int shade = gradient;
              if (py == 0 && !dot(text[i], gx, gy - 1)) shade = 15;
              if (px == 0 && !dot(text[i], gx - 1, gy)) shade = 14;
              if (py == kDotH - 1 && !dot(text[i], gx, gy + 1)) shade = 8;
              if (px == kDotW - 1 && !dot(text[i], gx + 1, gy)) shade = 9;
              c.Set(x, y, shade);
            }
        }
    }
  // A rule under the band that fades towards the sides.
  for (int x = 0; x < c.width; ++x) {
    const double t = 1.0 - std::abs(x - 320) / 320.0;
    c.Set(x, c.height - 3, Dither(2 + 13 * t, x, 0));
  }
  return c;
}

bool Save(const std::string& path, const Canvas& c) {
  const auto palette = tools::TitlePalette();
  tools::Image image{c.width, c.height, {}};
  for (int colour : c.colour) image.pixels.push_back(palette[colour]);
  const std::string error = tools::WritePng(path, image);
  if (!error.empty()) {
    std::fprintf(stderr, "make_art: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  std::printf("%s: %dx%d\n", path.c_str(), c.width, c.height);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_art DEMO_FOLDER (writes DEMO_FOLDER/art/title.png and logo.png)\n", stderr);
    return 64;
  }
  const std::string folder = std::string(argv[1]) + "/art/";
  return Save(folder + "title.png", TitlePicture()) && Save(folder + "logo.png", LogoBand()) ? 0 : 1;
}
