// Reading the comment tables of the public header: rows of " * | a | b |" under a heading row.
#include "tests/support/header_tables.h"

#include <stdlib.h>

#include <fstream>

namespace wmftest {

namespace {

std::string trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The cells of a comment line " * | a | b |", or nothing for a line that is not a table row.
std::vector<std::string> cellsOf(const std::string &line)
{
    const size_t start = line.find("* |");
    if (start == std::string::npos || line.find_first_not_of(' ') != start)
        return {};
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = start + 3; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
            cell += '|';
            ++i;
        } else if (line[i] == '|') {
            cells.push_back(trimmed(cell));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return cells;
}

} // namespace

std::vector<TableRow> headerTable(const std::string &path, const std::string &heading)
{
    std::ifstream file(path);
    std::vector<TableRow> rows;
    bool inTable = false;
    for (std::string line; std::getline(file, line);) {
        std::vector<std::string> cells = cellsOf(line);
        if (!inTable) {
            std::string joined;
            for (const std::string &cell : cells)
                joined += (joined.empty() ? "" : " | ") + cell;
            inTable = !cells.empty() && joined == heading;
            continue;
        }
        if (cells.empty())
            break;
        if (cells[0].find_first_not_of('-') != std::string::npos)
            rows.push_back(cells);
    }
    return rows;
}

std::vector<int> numbersInParentheses(const std::string &cell)
{
    std::vector<int> numbers;
    for (size_t open = cell.find('('); open != std::string::npos; open = cell.find('(', open + 1)) {
        char *end = nullptr;
        const long value = strtol(cell.c_str() + open + 1, &end, 0);
        if (end != cell.c_str() + open + 1 && *end == ')')
            numbers.push_back(static_cast<int>(value));
    }
    return numbers;
}

} // namespace wmftest
