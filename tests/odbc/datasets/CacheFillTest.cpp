// How a cached dataset fills its cache: a rowset at a time where the driver fetches rowsets whole,
// also when the user left the statement's rowset at one row, and with the same records, errors and
// settings as a fill a row at a time.
#include "DataSetFixture.h"

#include "odbc/datasets/DataSetHstmt.h"
#include "odbc/handles/Henv.h"
#include "odbc/handles/OdbcError.h"
#include "odbc/statements/Hstmt.h"
#include "odbc/support/OdbcTestConfig.h"
#include "odbc/support/ScriptedOdbc.h"
#include "platform/core/StringList.h"

#include <sql.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

const char* const kDictionary = "SELECT di_dfid, di_selno, di_mnemonic, di_cvalue FROM dictionary";

int Fetches(ScriptedOdbc& odbc)
{
    return odbc.calls["SQLFetch"] + odbc.calls["SQLFetchScroll"];
}

// Every record from the current one to EOF holds the values People gave its row: the number of
// records read up to the first that does not.
int CheckPeopleToEof(TDataSet& ds, int firstId)
{
    int id = firstId;
    for (; !ds.Eof(); ds.Next(), ++id) {
        const int shown = ds.FieldByName("id")->AsInteger();
        const std::string name = ds.FieldByName("name")->AsString();
        const double amount = ds.FieldByName("amount")->AsFloat();
        if (shown != id || name != "n" + std::to_string(id) || amount != id * 1.5) {
            ADD_FAILURE() << "record " << id << " shows " << shown << " " << name << " " << amount;
            break;
        }
    }
    return id - firstId;
}

} // namespace

class CacheFill : public DataSetTest
{
};

// A cached dataset whose statement keeps the default rowset of one row fetched one row per driver
// call: on PostgreSQL a third of its fill was the driver's and the statement's cost per call. Where
// the driver fetches a forward-only rowset whole, the cache now comes a rowset at a time, while the
// dataset and its statement show the user's rowset of one row whenever the dataset is closed. SQLite
// fetches such a rowset a row at a time anyway, and mdbtools takes no rowsets: both keep their path.
TEST_P(CacheFill, RowsetsOfOneRowFillTheCacheARowsetAtATimeWhereTheDriverFetchesThemWhole)
{
    const bool access = Database() == TestDatabase::Access;
    const std::string sql = access ? std::string(kDictionary) : "SELECT id, name, amount FROM " + People(250);
    const std::string expected = RowsAsText(c, sql);
    const int rows = static_cast<int>(std::count(expected.begin(), expected.end(), '|')) + 1;
    ASSERT_GT(rows, access ? 1 : 200);
    for (const bool cachedUpdates : {false, true}) {
        SCOPED_TRACE(cachedUpdates ? "cached updates" : "cached");
        TOEDataSet* ds = NewDataSet(sql);
        ds->SetCached(true);
        ds->SetCachedUpdates(cachedUpdates);
        ScriptedOdbc odbc;
        ds->Open();
        EXPECT_EQ(ds->hStmt().RowSetSize(), 1u);
        int read = 0;
        for (; !ds->Eof(); ds->Next())
            ++read;
        EXPECT_EQ(read, rows);
        EXPECT_EQ(ds->hStmt().RowSetSize(), 1u) << "the user's rowset, while open";
        if (Database() == TestDatabase::Postgres)
            EXPECT_LE(Fetches(odbc), rows / 100 + 2) << "fetches for " << rows << " rows";
        else
            EXPECT_EQ(Fetches(odbc), rows + 1) << "a row per fetch, as before";
        ds->Close();
        EXPECT_EQ(ds->hStmt().RowSetSize(), 1u);
        EXPECT_EQ(ds->Hstmt().RowSetSize(), 1u) << "the statement's rowset once closed";
        delete ds;
    }
}

// What a user sees of a cached dataset filled a rowset at a time is what a fill a row at a time
// showed: the records and their values to a last rowset that is not full, the rowset the user set,
// long columns (read a row at a time, as before), parameters and reopening, a refreshed record, cached
// updates written back, bookmarks, and the count.
TEST_P(CacheFill, WhatTheUserSeesStaysAsAFillARowAtATimeShowedIt)
{
    ZIRA_REQUIRE(Writable(), "DataBase.mdb is read-only and has no table of known rows");
    const std::string people = People(205);
    const std::string notes = NewTable("(id INTEGER PRIMARY KEY, name VARCHAR(40), amount DOUBLE PRECISION, "
                                       "note TEXT)");
    Exec("INSERT INTO " + notes + " SELECT id, name, amount, name FROM " + people);
    const bool postgres = Database() == TestDatabase::Postgres;
    struct Case
    {
        const char* name;
        std::string sql;
        std::uint32_t rowSet;                  // the user's
        bool inBlocks;                         // on PostgreSQL, with a rowset of one row
        int firstId, rows;                     // the records the dataset shows
        std::function<void(TOEDataSet&)> then; // after the records were read once; they are read again
    };
    const std::string plain = "SELECT id, name, amount FROM " + people + " ORDER BY id";
    const Case cases[] = {
        {"rowset 1", plain, 1, true, 1, 205, {}},
        {"rowset 1, a long column",
         "SELECT id, name, amount, note FROM " + notes + " ORDER BY id",
         1,
         false,
         1,
         205,
         {}},
        {"rowset 100", plain, 100, true, 1, 205, {}},
        {"rowset 7", plain, 7, true, 1, 205, {}},
        {"parameters, reopened with others",
         "SELECT id, name, amount FROM " + people + " WHERE id > :low ORDER BY id", 1, true, 151, 55,
         [](TOEDataSet& ds) {
             ds.Close();
             ds.ParamByName("low")->SetAsInteger(150);
             ds.Open();
         }},
        {"reopened", plain, 1, true, 1, 205,
         [](TOEDataSet& ds) {
             ds.Close();
             ds.Open();
         }},
        {"refreshed", plain, 1, true, 1, 205,
         [](TOEDataSet& ds) {
             ds.MoveBy(149);
             ds.Refresh();
             ds.First();
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TOEDataSet* ds = NewDataSet(test.sql);
        ds->SetCached(true);
        if (test.rowSet != 1)
            ds->hStmt().SetRowSetSize(test.rowSet);
        if (ds->ParamCount() > 0)
            ds->ParamByName("low")->SetAsInteger(17);
        const int shownFirst = ds->ParamCount() > 0 ? 18 : test.firstId;
        const int shownRows = ds->ParamCount() > 0 ? 188 : test.rows;
        ScriptedOdbc odbc;
        ds->Open();
        EXPECT_EQ(ds->hStmt().RowSetSize(), test.rowSet);
        EXPECT_EQ(ds->RecordCount(), shownRows);
        EXPECT_EQ(CheckPeopleToEof(*ds, shownFirst), shownRows);
        if (postgres && test.rowSet == 1) {
            EXPECT_EQ(Fetches(odbc) < shownRows, test.inBlocks) << Fetches(odbc) << " fetches";
        }
        if (test.then)
            test.then(*ds);
        EXPECT_EQ(ds->hStmt().RowSetSize(), test.rowSet);
        if (ds->FindField("note") != nullptr) {
            ds->First();
            ds->MoveBy(40);
            EXPECT_TRUE(ds->FieldByName("note")->IsBlob());
            EXPECT_EQ(ds->FieldByName("note")->AsString(), "n41");
        }
        ds->First();
        EXPECT_EQ(CheckPeopleToEof(*ds, test.firstId), test.rows);
        ds->First();
        ds->MoveBy(120);
        if (!ds->Eof()) {
            const TBookmark mark = ds->Bookmark();
            const int id = ds->FieldByName("id")->AsInteger();
            ds->First();
            ds->GotoBookmark(mark);
            EXPECT_EQ(ds->FieldByName("id")->AsInteger(), id);
        }
        ds->Close();
        EXPECT_EQ(ds->hStmt().RowSetSize(), test.rowSet);
        EXPECT_EQ(ds->Hstmt().RowSetSize(), test.rowSet);
        delete ds;
    }
}

// Cached updates of records from several rowsets, one of them still being read, are written back.
TEST_P(CacheFill, CachedUpdatesAcrossRowsetsAreWrittenBack)
{
    ZIRA_REQUIRE(Writable(), "mdbtools opens Access files read-only");
    const std::string people = People(205);
    TOEDataSet* ds = NewDataSet("SELECT id, name, amount FROM " + people + " ORDER BY id");
    ds->SetEditable(true);
    ds->SetCachedUpdates(true);
    ds->hStmt().Target().SetTarget(people, "id;", "");
    ds->Open();
    ds->MoveBy(2);
    ds->Edit();
    ds->FieldByName("name")->SetAsString("three");
    ds->Post();
    ds->MoveBy(147);
    ds->Edit();
    ds->FieldByName("name")->SetAsString("one fifty");
    ds->Post();
    ds->Next();
    ds->Delete();
    ds->ApplyUpdates();
    ds->Last();
    EXPECT_EQ(ds->RecordCount(), 204);
    EXPECT_EQ(RowsAsText(c, "SELECT id, name FROM " + people + " WHERE id IN (3, 150, 151, 152) ORDER BY id"),
              "3 three|150 one fifty|152 n152");
    delete ds;
}

// A row the driver fetches but cannot give (a value it cannot convert) fails where the user comes to
// it, as the fetch of that row alone did; the rows around it are all there, and browsing goes on after
// it. Where the program's OnException keeps such a failure quiet, the records end before the row, as
// they did.
TEST_P(CacheFill, ARowTheDriverCannotGiveFailsWhereTheUserComesToIt)
{
    ZIRA_REQUIRE(Writable(), "DataBase.mdb is read-only and has no table of known rows");
    const std::string people = People(205);
    struct QuietAgain
    {
        ~QuietAgain() { GlobalHenv().Error().SetOnException({}); }
    } quietAgain;
    for (const bool quiet : {false, true})
        for (const std::uint32_t rowSet : {1u, 100u}) {
            SCOPED_TRACE("rowset " + std::to_string(rowSet) + (quiet ? ", failures kept quiet" : ""));
            GlobalHenv().Error().SetOnException(quiet ? [](THbase*, EODBC&) { return false; }
                                                      : TODBCError::ExceptionEvent{});
            TOEDataSet* ds = NewDataSet("SELECT id, name, amount FROM " + people + " ORDER BY id");
            ds->SetCached(true);
            ds->hStmt().SetRowSetSize(rowSet);
            ScriptedOdbc odbc;
            odbc.failedRows = {5, 130};
            odbc.scriptDiagnostics = true;
            odbc.records = {{"22018", 0, "Invalid character value for the cast"}};
            ds->Open();
            // A move that failed leaves the record it started from current.
            std::string shown;
            bool failed = false;
            for (int moves = 0; moves < 210 && !ds->Eof(); ++moves) {
                if (!failed)
                    shown += std::to_string(ds->FieldByName("id")->AsInteger()) + " ";
                failed = false;
                try {
                    ds->Next();
                } catch (const EODBC& e) {
                    shown += "[" + e.Errors().front().State + "] ";
                    failed = true;
                }
            }
            // A row at a time, the failed row's fetch raised (or, quiet, ended the result). In a
            // rowset the user set, the driver gave the row as failed among the others, and the cache
            // never had it (as before).
            std::string want;
            for (int id = 1; id <= 205; ++id) {
                if ((id == 5 || id == 130) && rowSet == 1) {
                    if (quiet)
                        break;
                    want += "[22018] ";
                    continue;
                }
                if (id != 5 && id != 130)
                    want += std::to_string(id) + " ";
            }
            EXPECT_EQ(shown, want);
            if (Database() == TestDatabase::Postgres) {
                EXPECT_LT(Fetches(odbc), 10) << "a rowset at a time";
            }
            delete ds;
        }
}

// Columns declared wide are bound in wide cells (psqlODBC binds VARCHAR(n) so once its
// MaxVarcharSize allows n): a fill of a hundred such rows per fetch held a hundred times the cells a
// row at a time did (120 MB instead of 1.2 MB over five rows, allocated at every open). The fill's
// rowset keeps its cells to about what a narrow row's hundred take; rows that wide come a row at a
// time, as before, and rows of medium width in smaller rowsets.
TEST_P(CacheFill, AFillRowsetOfWideRowsHoldsNoMoreCellsThanARowAtATimeNeeds)
{
    ZIRA_REQUIRE(Writable(), "DataBase.mdb is read-only and has no table of wide columns");
    // SQLite binds such columns in cells as they are (its database is the connection's own).
    THdbc wideOnPostgres;
    THdbc& wide = Database() == TestDatabase::Postgres ? wideOnPostgres : c;
    if (Database() == TestDatabase::Postgres) {
        TStringList lines;
        lines.Add(OdbcTest::PostgresConnectString() + "MaxVarcharSize=262144");
        wide.SetAttributes(lines);
        wide.Connect();
    }
    const std::string t =
        NewTable("(id INTEGER PRIMARY KEY, a VARCHAR(200000), b VARCHAR(100000), c VARCHAR(8000))");
    for (int id = 1; id <= 205; ++id)
        Exec("INSERT INTO " + t + " VALUES (" + std::to_string(id) + ", 'a" + std::to_string(id) +
             "', 'b', 'c" + std::to_string(id) + "')");
    struct Case
    {
        const char* columns;
        bool fewFetches; // on PostgreSQL
    };
    for (const Case& test : {Case{"id, a, b, c", false}, Case{"id, c", true}, Case{"id", true}}) {
        SCOPED_TRACE(test.columns);
        auto* ds = new TOEDataSet(form.get());
        ds->SetHdbc(&wide);
        ds->SetSQL(std::string("SELECT ") + test.columns + " FROM " + t + " ORDER BY id");
        ds->SetCached(true);
        ScriptedOdbc odbc;
        ds->Open();
        int id = 1;
        for (; !ds->Eof(); ds->Next(), ++id) {
            ASSERT_EQ(ds->FieldByName("id")->AsInteger(), id);
            if (ds->FindField("c") != nullptr) {
                ASSERT_EQ(ds->FieldByName("c")->AsString(), "c" + std::to_string(id));
            }
        }
        EXPECT_EQ(id, 206);
        std::size_t cells = 0;
        for (int col = 1; col <= ds->FieldCount(); ++col)
            if (const TColRec* rec = ds->Hstmt().ColRec(static_cast<std::uint16_t>(col)))
                cells += rec->Buffer.size();
        EXPECT_LE(cells, std::size_t{4} << 20) << "bytes of cells while open";
        if (Database() == TestDatabase::Postgres) {
            EXPECT_EQ(Fetches(odbc) < 60, test.fewFetches) << Fetches(odbc) << " fetches";
        }
        delete ds;
    }
}

// A format set on a column of the dataset's statement applies from the next opening on, and stays
// for the openings after it, as the statement keeps its columns between executions. The fill's
// rowset binds the columns anew at each opening and closing: that dropped the settings on
// PostgreSQL, so the records showed their values unformatted there.
TEST_P(CacheFill, FormatsSetOnTheStatementsColumnsStayAcrossOpenings)
{
    const bool access = Database() == TestDatabase::Access;
    const std::string sql =
        access ? std::string(kDictionary) : "SELECT id, name, amount FROM " + People(150) + " ORDER BY id";
    // The text column, and what it shows formatted on the first and the last record.
    const std::uint16_t column = access ? 3 : 2;
    const std::string first = access ? "" : "[n1]", last = access ? "" : "[n150]";
    struct Case
    {
        const char* name;
        std::function<void(TOEDataSet&)> reopen;
    };
    const Case cases[] = {
        {"closed and opened",
         [](TOEDataSet& ds) {
             ds.Close();
             ds.Open();
         }},
        {"results refreshed", [](TOEDataSet& ds) { ds.RefreshResults(); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TOEDataSet* ds = NewDataSet(sql);
        ds->SetCached(true);
        ds->Open();
        ds->Last();
        const std::string lastPlain = ds->Fields(column - 1)->AsString();
        ds->First();
        const std::string firstPlain = ds->Fields(column - 1)->AsString();
        ds->Hstmt().SetFormatStyle(column, fsCustom);
        ds->Hstmt().SetFormatMask(column, "[%s]");
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            test.reopen(*ds);
            EXPECT_EQ(ds->Hstmt().GetFormatStyle(column), fsCustom);
            EXPECT_EQ(ds->Fields(column - 1)->AsString(), "[" + firstPlain + "]");
            ds->Last();
            EXPECT_EQ(ds->Fields(column - 1)->AsString(), "[" + lastPlain + "]");
        }
        if (!access) {
            EXPECT_EQ("[" + firstPlain + "]", first);
            EXPECT_EQ("[" + lastPlain + "]", last);
        }
        delete ds;
    }
}

// Once a cached dataset is closed, its statement still tells the columns of its result, as the
// statement keeps them between executions: the fill's rowset left them to be described again, and
// psqlODBC describes no result whose cursor is closed ("No query has been executed with that
// handle"). Also where the dataset closes before its cache is full, and after a second opening.
TEST_P(CacheFill, AClosedDataSetsStatementStillTellsItsColumns)
{
    const bool access = Database() == TestDatabase::Access;
    const std::string sql = access ? std::string(kDictionary) : "SELECT id, name, amount FROM " + People(150);
    const std::string names = access ? "di_dfid;di_selno;di_mnemonic;di_cvalue" : "id;name;amount";
    for (const int openings : {1, 2})
        for (const bool toEnd : {false, true}) {
            SCOPED_TRACE(std::to_string(openings) + (toEnd ? " openings, read to the end" : " openings"));
            TOEDataSet* ds = NewDataSet(sql);
            ds->SetCached(true);
            for (int opening = 1; opening <= openings; ++opening) {
                ds->Open();
                if (toEnd)
                    ds->Last();
                ds->Close();
            }
            std::string shown;
            for (int col = 1; col <= ds->Hstmt().GetColCount(); ++col)
                shown += (col > 1 ? ";" : "") + ds->Hstmt().GetColNames().Strings(col - 1);
            EXPECT_EQ(shown, names);
            EXPECT_EQ(ds->Hstmt().RowSetSize(), 1u);
            delete ds;
        }
}

// Every column type reads the same from a cache filled in rowsets as from the rows read one at a time
// without the cache: exact decimals beyond a double's digits, dates and times, booleans, text of no
// declared length with values longer than its cells (read again by position in a rowset), padded
// CHAR, UTF-8, integers of every width, floats and NULLs, over rowsets of which the last is not full.
TEST_P(CacheFill, EveryColumnTypeReadsTheSameFilledInRowsetsAsARowAtATime)
{
    std::string sql = std::string(kDictionary);
    if (Writable()) {
        const std::string t =
            NewTable("(id INTEGER PRIMARY KEY, n30 NUMERIC(30,10), n10 NUMERIC(10,2), d DATE, "
                     "ts TIMESTAMP, b BOOLEAN, v VARCHAR, v40 VARCHAR(40), ch CHAR(5), "
                     "si SMALLINT, bi BIGINT, r REAL, dp DOUBLE PRECISION)");
        for (int id = 1; id <= 230; ++id) {
            const std::string n = std::to_string(id);
            if (id % 7 == 0) {
                Exec("INSERT INTO " + t + " (id) VALUES (" + n + ")");
                continue;
            }
            const std::string text = id % 11 == 0 ? std::string(700 + id, 'x') : "v" + n + "\xc3\xa9";
            Exec("INSERT INTO " + t + " VALUES (" + n + ", 12345678901234567890." + n + ", " + n +
                 ".25, '2020-01-" + std::to_string(1 + id % 28) + "', '2021-02-03 04:05:" +
                 std::to_string(10 + id % 40) + ".123', " + (id % 2 != 0 ? "TRUE" : "FALSE") + ", '" + text +
                 "', 'w" + n + "  ', 'c" + std::to_string(id % 10) + "', " + std::to_string(id - 100) + ", " +
                 std::to_string(9000000000LL + id) + ", " + n + ".5, " + n + ".125)");
        }
        sql = "SELECT * FROM " + t + " ORDER BY id";
    }
    std::string shown[2];
    int fetches = 0;
    for (const bool cached : {false, true}) {
        TOEDataSet* ds = NewDataSet(sql);
        ds->SetCached(cached);
        ScriptedOdbc odbc;
        ds->Open();
        for (; !ds->Eof(); ds->Next()) {
            for (int f = 0; f < ds->FieldCount(); ++f) {
                const TField* field = ds->Fields(f);
                shown[cached] += field->IsNull() ? "- " : "[" + field->AsString() + "] ";
            }
            shown[cached] += "|";
        }
        fetches = Fetches(odbc);
        delete ds;
    }
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_GT(std::count(shown[0].begin(), shown[0].end(), '|'), 50);
    if (Database() == TestDatabase::Postgres) {
        EXPECT_NE(shown[0].find("[12345678901234567890.23"), std::string::npos) << "exact";
        EXPECT_LT(fetches, 10) << "filled in rowsets";
    }
}

ZIRA_ON_EACH_DATABASE(CacheFill);
