// quelma-render's command line, read by its option table: every numeric
// option takes its whole range into its own field and refuses the rest with
// its own message; every flag sets its own field and takes no value.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/RenderOptions.h"

using namespace quelma;

namespace {

// Parses the words as a command line.
std::optional<TRenderOptions> Parse(std::vector<std::string> Words, std::string& Error) {
  // The program name goes first as argv[0], so every word is read as an argument after it.
  Words.insert(Words.begin(), "quelma-render");
  // The pointers point into Words' own strings, which Words, taken by value, keeps alive until the
  // parse returns.
  std::vector<char*> argv;
  for (std::string& w : Words)
    argv.push_back(w.data());
  return ParseRenderOptions(int(argv.size()), argv.data(), Error);
}

TEST(RenderOptions, EveryNumericOptionKeepsItsRangeInItsOwnField) {
  struct TCase {
    const char* Name;
    // Held as int64_t so that Lo - 1 and Hi + 1 are computed without overflow when building the
    // refused values.
    int64_t Lo, Hi;
    // Reads the parsed field back, widened to int64_t so that every option compares the same way.
    std::function<int64_t(const TRenderOptions&)> Stored;
    std::vector<std::string> Context; // what the option needs beside it
    const char* Wants = nullptr;      // the refusal's words, when not "from Lo to Hi"
  };
  const TCase cases[] = {
      {"--frames", 0, 10000000, [](const TRenderOptions& o) { return o.Frames; }, {}},
      {"--every",
       1,
       10000000,
       [](const TRenderOptions& o) { return o.Every; },
       {},
       "a whole number of at least 1"},
      {"--fps", 1, 1000, [](const TRenderOptions& o) { return int64_t(o.Fps); }, {"-o", "a.gif"}},
      {"--quality",
       0,
       100,
       [](const TRenderOptions& o) { return int64_t(o.Quality); },
       {"-o", "a.webp"}},
      {"--threads", 0, 8, [](const TRenderOptions& o) { return int64_t(o.Threads); }, {}},
      {"--emitters", 0, 20000, [](const TRenderOptions& o) { return int64_t(o.Emitters); }, {}},
      {"--max-size",
       0,
       128,
       [](const TRenderOptions& o) { return int64_t(o.ImportSettings.MaxSize); },
       {"--import", "a.png"}},
      {"--scaling",
       100,
       1000,
       [](const TRenderOptions& o) { return int64_t(o.ImportSettings.Scaling); },
       {"--import", "a.png"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string name = c.Name;
    // Appends the context after the option under test, so that the option itself comes first.
    auto with = [&](std::vector<std::string> Words) {
      Words.insert(Words.end(), c.Context.begin(), c.Context.end());
      return Words;
    };
    std::string error;
    // Both ends of the range must be accepted, in both the "--name value" and "--name=value"
    // forms, and stored unchanged.
    for (const int64_t v : {c.Lo, c.Hi}) {
      auto o = Parse(with({name, std::to_string(v)}), error);
      ASSERT_TRUE(o) << error;
      EXPECT_EQ(c.Stored(*o), v);
      o = Parse(with({name + "=" + std::to_string(v)}), error);
      ASSERT_TRUE(o) << error;
      EXPECT_EQ(c.Stored(*o), v);
    }
    // For --threads with 9 the expected error is "--threads wants a whole number from 0 to 8, not
    // '9'".
    const std::string wants =
        c.Wants ? c.Wants
                : "a whole number from " + std::to_string(c.Lo) + " to " + std::to_string(c.Hi);
    // One step below and above the range, a word, a number with trailing letters, and an empty
    // value are each refused.
    for (const std::string& bad : {std::to_string(c.Lo - 1), std::to_string(c.Hi + 1),
                                   std::string("ten"), std::string("5x"), std::string("")}) {
      EXPECT_FALSE(Parse(with({name, bad}), error)) << bad;
      EXPECT_EQ(error, name + " wants " + wants + ", not '" + bad + "'");
    }
    // The bare option without its context must fail because the value is missing, not because the
    // context is.
    EXPECT_FALSE(Parse({name}, error));
    EXPECT_EQ(error, name + " needs a value");
  }
}

TEST(RenderOptions, EveryFlagSetsItsOwnFieldAndTakesNoValue) {
  struct TCase {
    const char* Name;
    std::function<bool(const TRenderOptions&)> Set;
    std::vector<std::string> Context;
  };
  const TCase cases[] = {
      {"--no-startup", [](const TRenderOptions& o) { return o.NoStartup; }, {}},
      {"--desktop-frames", [](const TRenderOptions& o) { return o.DesktopFrames; }, {}},
      {"--bench", [](const TRenderOptions& o) { return o.Bench; }, {}},
      {"--checksum", [](const TRenderOptions& o) { return o.Checksum; }, {}},
      {"--help", [](const TRenderOptions& o) { return o.Help; }, {}},
      {"-h", [](const TRenderOptions& o) { return o.Help; }, {}},
      {"--version", [](const TRenderOptions& o) { return o.Version; }, {}},
      {"--keep-style",
       [](const TRenderOptions& o) { return !o.ImportSettings.ResetStyle; },
       {"--import", "a.png"}},
      {"--mask-only",
       [](const TRenderOptions& o) { return o.ImportSettings.MaskOnly; },
       {"--import", "a.png"}},
  };
  std::string error;
  // Baseline with only --import: every flag reads false here, so --keep-style is checked as the
  // negation of ResetStyle.
  const auto plain = Parse({"--import", "a.png"}, error);
  ASSERT_TRUE(plain) << error;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_FALSE(c.Set(*plain));
    std::vector<std::string> words = {c.Name};
    words.insert(words.end(), c.Context.begin(), c.Context.end());
    const auto o = Parse(words, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(c.Set(*o));
    // Only long names are tried with "=1"; -h, the one short name, is skipped.
    if (c.Name[1] == '-') {
      EXPECT_FALSE(Parse({std::string(c.Name) + "=1"}, error));
      EXPECT_EQ(error, std::string(c.Name) + " takes no value");
    }
  }
}

} // namespace
