/*
 * Feeds literal texts to Parse and compares the records it returns, and whether it reported a
 * problem, with what a table expects. Check runs one row of such a table: well-formed rows must
 * leave the problem text empty, malformed ones must fill it and still yield records. A last loop
 * parses every prefix of one awkward text and looks at no result, as only the memory it reads
 * matters.
 */
#include "engine/csv/Csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using eng::csv::Parse;
using Records = std::vector<std::vector<std::string>>;

namespace {

struct Case {
  const char* name;
  std::string text;
  Records expected;
};

void Check(const Case& c, bool expectProblem) {
  SCOPED_TRACE(c.name);
  // Starts non-empty so that a Parse which leaves the string alone on good input fails here: a
  // reused string must not keep an old message.
  std::string problem = "stale";
  EXPECT_EQ(Parse(c.text, &problem), c.expected);
  EXPECT_EQ(!problem.empty(), expectProblem) << problem;
}

TEST(Csv, WellFormedText) {
  // A line break inside quotes is expected back as CRLF whichever form went in. A blank line is a
  // record of one empty field, so "a\n\n" gives two records while empty text gives none.
  const Case cases[] = {
      {"empty text", "", {}},
      {"header only", "key,Korean,English,Indonesian",
       {{"key", "Korean", "English", "Indonesian"}}},
      {"header only, final LF", "key,Korean,English,Indonesian\n",
       {{"key", "Korean", "English", "Indonesian"}}},
      {"LF", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
      {"CRLF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"CR", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
      {"mixed line ends, no final break", "a\rb\r\nc\nd", {{"a"}, {"b"}, {"c"}, {"d"}}},
      {"LF then CR is two breaks", "a\n\rb", {{"a"}, {""}, {"b"}}},
      {"only the final break is free", "a\n\n", {{"a"}, {""}}},
      {"empty fields", ",a,,\n", {{"", "a", "", ""}}},
      {"comma at the very end", "a,", {{"a", ""}}},
      {"not trimmed", " a , b \n", {{" a ", " b "}}},
      {"quoted", "\"a\",\"b\"\n", {{"a", "b"}}},
      {"empty quoted", "\"\",x", {{"", "x"}}},
      {"comma in quotes", "k,\"Hi, friend\",x", {{"k", "Hi, friend", "x"}}},
      {"doubled quotes", "k,\"Say \"\"hi\"\"\",\"\"\"\"", {{"k", "Say \"hi\"", "\""}}},
      {"LF in quotes", "k,\"one\ntwo\"\nz", {{"k", "one\r\ntwo"}, {"z"}}},
      {"CRLF in quotes", "k,\"one\r\ntwo\"\r\nz", {{"k", "one\r\ntwo"}, {"z"}}},
      {"CR in quotes", "k,\"one\rtwo\"", {{"k", "one\r\ntwo"}}},
      {"blank line in quotes", "\"a\n\nb\"", {{"a\r\n\r\nb"}}},
      {"byte-order mark", "\xEF\xBB\xBFkey,en\nk,v", {{"key", "en"}, {"k", "v"}}},
      {"quoted first field after BOM", "\xEF\xBB\xBF\"k,1\",v", {{"k,1", "v"}}},
      {"Hangul byte for byte", "UIText_AppQuit,\"게임을 끝낼까요?\",Quit?,Keluar?\n",
       {{"UIText_AppQuit", "게임을 끝낼까요?", "Quit?", "Keluar?"}}},
  };
  for (const Case& c : cases) Check(c, false);
}

// Broken input never throws and never loses the text around the fault.
TEST(Csv, MalformedTextIsReadForgivinglyAndReported) {
  const Case cases[] = {
      {"unterminated quote runs to the end", "a,\"open, still\nopen\nb,c",
       {{"a", "open, still\r\nopen\r\nb,c"}}},
      {"lone quote", "\"", {{""}}},
      {"quote inside unquoted field", "ab\"c,d\n", {{"ab\"c", "d"}}},
      {"text after closing quote", "\"ab\"cd,e", {{"abcd", "e"}}},
      {"space before opening quote", "a, \"b\"", {{"a", " \"b\""}}},
  };
  for (const Case& c : cases) Check(c, true);

  std::string problem;
  Parse("k,v\nx,\"bad", &problem);
  // rfind from position 0 can match only at the very front, so the message must begin with the
  // line number; the quote left open is on the second line.
  EXPECT_EQ(problem.rfind("line 2:", 0), 0u) << problem;

  // Every cut of a nasty text ends somewhere awkward (inside "", after a CR, after a
  // comma); none may read past the end (run under the sanitizer build to see it).
  const std::string nasty = "\xEF\xBB\xBF\"a\"\"\r\n\",\"\r\"x\"\",\r\n,\"";
  for (std::size_t n = 0; n <= nasty.size(); ++n) {
    // A std::string keeps a terminator after its last character, which would hide a read one past
    // the end.
    const std::vector<char> cut(nasty.begin(), nasty.begin() + n);  // exact-size buffer
    Parse(std::string_view(cut.data(), cut.size()));
  }
}

}  // namespace
