// Rows of the local chat store as a damaged or hostile file may hold them: SQLite keeps whatever
// type each value came with, whatever the column says. The input is the eight values of one
// message row, separated by 0x1E; a value starting with 'n' is NULL, one starting with 'i' is the
// integer of the eight bytes that follow, any other is text. The first two values also make a
// session row. Reading a row either gives a record that shows and writes itself, or a clear error.

#include "FuzzSupport.h"

#include "core/database/ChatRows.h"
#include "core/database/Sqlite.h"

#include <sqlite3.h>

#include <cstring>
#include <vector>

using namespace tandrel;
using fuzz::refusalsAllowed;

namespace {

sqlite3* store = nullptr;

db::SqlValue valueOf(std::string_view text)
{
    if (!text.empty() && text[0] == 'n')
        return std::monostate{};
    if (!text.empty() && text[0] == 'i') {
        std::uint64_t bits = 0;
        std::memcpy(&bits, text.data() + 1, std::min<std::size_t>(text.size() - 1, sizeof bits));
        return static_cast<std::int64_t>(bits);
    }
    return std::string(text);
}

std::vector<db::SqlValue> valuesOf(std::string_view text, std::size_t count)
{
    std::vector<db::SqlValue> out;
    for (const auto field : fuzz::fields(text, count))
        out.push_back(valueOf(field));
    return out;
}

// Stores the values in a table without declared types or constraints, as a file edited by hand
// may have them, and reads them back the way the store does.
template <class Table>
void readBack(const std::vector<db::SqlValue>& values)
{
    db::execute(store, "DELETE FROM fuzz_rows");
    {
        db::Statement insert(store, "INSERT INTO fuzz_rows VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        for (std::size_t i = 0; i < 8; ++i)
            insert.bind(static_cast<int>(i) + 1, i < values.size() ? values[i] : db::SqlValue{});
        insert.step();
    }
    db::Statement select(store, Table::columns.size() == 2 ? "SELECT c0, c1 FROM fuzz_rows"
                                                           : "SELECT c0, c1, c2, c3, c4, c5, c6, c7 FROM fuzz_rows");
    if (!select.step())
        return;
    refusalsAllowed([&] {
        const auto row = Table::read(select);
        (void)row.toString();
        (void)json::dumpSafe(row.toJson());
        (void)Table::values(row);
    });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sqlite3_open(":memory:", &store);
    db::execute(store, "CREATE TABLE fuzz_rows (c0, c1, c2, c3, c4, c5, c6, c7)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto values = valuesOf(fuzz::textOf(data, size), 8);
    readBack<db::MessageTable>(values);
    readBack<db::SessionTable>({values[0], values[7]});
    return 0;
}
