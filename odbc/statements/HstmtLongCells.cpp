// THstmt: the long values of a rowset of several rows (LongInCells) that are longer than their cells,
// held apart from the cells, one allocation per value. Widening the column for one long value
// would give every row of the rowset its room: one value of a million characters among a thousand
// short ones took a gigabyte.
#include "odbc/base/OcihError.h"
#include "odbc/driver/Oci.h"
#include "odbc/statements/Hstmt.h"
#include "odbc/statements/NarrowLength.h"

#include <algorithm>
#include <cstring>

namespace {

SqlLen TextZero(const TColRec& rec)
{
    return rec.ColType == SQL_C_CHAR ? 1 : 0;
}

// The longest value a cell holds (its width less the zero byte of text).
SqlLen CellCapacity(const TColRec& rec)
{
    return rec.CellWidth - TextZero(rec);
}

} // namespace

const std::uint8_t* TColRec::OutsizedValue(SqlULen row) const
{
    if (row == 0 || row > Outsized.size() || Outsized[row - 1].empty())
        return nullptr;
    return Ind[row - 1] > CellCapacity(*this) ? Outsized[row - 1].data() : nullptr;
}

void THstmt::PutLongCell(TColRec& rec, SqlULen row, std::string_view bytes)
{
    const auto size = static_cast<SqlLen>(bytes.size());
    const SqlLen capacity = CellCapacity(rec);
    // The cell holds the value, or its start as a fetch that cut it would have left.
    const SqlLen inCell = std::min(size, capacity);
    auto* cell = static_cast<char*>(RowOffset(rec.Value, row, rec.CellWidth));
    if (inCell > 0)
        std::memcpy(cell, bytes.data(), static_cast<std::size_t>(inCell));
    if (TextZero(rec) != 0)
        cell[inCell] = '\0';
    if (size > capacity) {
        if (rec.Outsized.size() < rec.Indicators.size())
            rec.Outsized.resize(rec.Indicators.size());
        outsizedHeld_ = true;
        std::vector<std::uint8_t>& apart = rec.Outsized[row - 1];
        apart.assign(bytes.begin(), bytes.end());
        if (TextZero(rec) != 0)
            apart.push_back(0);
    } else if (row <= rec.Outsized.size()) {
        std::vector<std::uint8_t>().swap(rec.Outsized[row - 1]);
    }
    rec.Ind[row - 1] = size;
}

bool THstmt::ReadLongCellApart(std::uint16_t col, TColRec& rec, SqlULen row)
{
    const SqlLen zero = TextZero(rec);
    // The length the fetch reported, or SQL_NO_TOTAL; the value is read from its start.
    SqlLen length = rec.Ind[row - 1];
    std::vector<std::uint8_t> value;
    SqlLen have = 0;
    for (;;) {
        const SqlLen room =
            length != SQL_NO_TOTAL && length > have ? length - have + zero : std::max(have, rec.CellWidth);
        value.resize(static_cast<std::size_t>(have + room));
        SQLLEN ind = 0;
        if (!Check(Oci::SQLGetData(handle_, col, rec.ColType, value.data() + have, room, &ind)))
            return false;
        if (RetCode() == SQL_NO_DATA) {
            if (have == 0)
                throw RIDIZOrurori("Value of column " + rec.Name + " is longer than its buffer.");
            break;
        }
        ind = NarrowLength(ind);
        if (ind == SQL_NULL_DATA) {
            rec.Ind[row - 1] = SQL_NULL_DATA;
            return true;
        }
        if (RetCode() == SQL_SUCCESS) {
            have += ind;
            break;
        }
        // Cut again: the piece filled its room (less a text's zero byte); ind counted from its start.
        length = ind == SQL_NO_TOTAL ? ind : have + ind;
        have += room - zero;
    }
    if (have <= CellCapacity(rec)) {
        PutLongCell(
            rec, row,
            std::string_view(reinterpret_cast<const char*>(value.data()), static_cast<std::size_t>(have)));
        return true;
    }
    value.resize(static_cast<std::size_t>(have + zero));
    if (zero != 0)
        value.back() = 0;
    if (rec.Outsized.size() < rec.Indicators.size())
        rec.Outsized.resize(rec.Indicators.size());
    outsizedHeld_ = true;
    rec.Outsized[row - 1] = std::move(value);
    rec.Ind[row - 1] = have;
    return true;
}

void THstmt::ForgetOutsized()
{
    if (!outsizedHeld_)
        return;
    for (const auto& rec : cols_) {
        if (!rec->Outsized.empty())
            rec->Outsized.clear();
    }
    outsizedHeld_ = false;
}

void THstmt::MoveOutsized(SqlULen from, SqlULen to)
{
    if (!outsizedHeld_)
        return;
    for (const auto& rec : cols_) {
        if (from > rec->Outsized.size())
            continue;
        rec->Outsized[to - 1] = std::move(rec->Outsized[from - 1]);
        std::vector<std::uint8_t>().swap(rec->Outsized[from - 1]);
    }
}

bool THstmt::RowHoldsOutsized(SqlULen row) const
{
    for (const auto& rec : cols_) {
        if (rec->OutsizedValue(row) != nullptr && TakesPart(*rec, row))
            return true;
    }
    return false;
}
