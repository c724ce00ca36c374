#pragma once
// A small CSV reader for the game's data tables (the text table among them).
//
// Format:
//  - fields separated by commas, records by LF, CRLF or CR;
//  - a field that starts with a double quote is quoted: inside it a comma is text, ""
//    is one ", and a line break (LF, CRLF or CR) continues the field and always enters
//    "\r\n", whatever the file's own line break was;
//  - fields are never trimmed; a UTF-8 byte-order mark at the very start is dropped;
//  - one line break at the very end does not make an extra record; an empty text has
//    no records. A blank line elsewhere is a record with one empty field.
//
// Broken input never fails the parse; it is read the forgiving way and reported:
//  - a quote inside an unquoted field is kept as text (ab"c -> ab"c);
//  - text after the closing quote of a quoted field is kept and appended ("ab"c -> abc);
//  - an unterminated quoted field runs to the end of the text.
#include <string>
#include <string_view>
#include <vector>

namespace eng::csv {

using Record = std::vector<std::string>;

// Parses `text` into records of fields. When `problem` is given, it receives a
// description of the first malformation found ("line 3: ..."), or stays empty.
std::vector<Record> Parse(std::string_view text, std::string* problem = nullptr);

}  // namespace eng::csv
