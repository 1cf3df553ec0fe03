// The tables of host codes that the comments of include/wmfsrc/host.h give, read from the header
// itself, so that tests hold the plug-in and the converter to what the header tells hosts.
#pragma once

#include <string>
#include <vector>

namespace wmftest {

// One row of a table: its cells, trimmed, with "\|" read as "|".
using TableRow = std::vector<std::string>;

// The rows under the table whose heading row (the cells between the first and the last '|')
// is heading, in the comments of the header at path; empty when there is no such table.
std::vector<TableRow> headerTable(const std::string &path, const std::string &heading);

// The numbers a cell gives in parentheses, "(0x80)" or "(13)", in order.
std::vector<int> numbersInParentheses(const std::string &cell);

} // namespace wmftest
