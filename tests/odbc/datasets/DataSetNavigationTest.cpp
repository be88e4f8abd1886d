// Navigation through the cursor and through the row cache: moves, RecNo and RecordCount, bookmarks,
// and the statement options that close the dataset.
#include "DataSetFixture.h"

#include "odbc/datasets/DataSetHstmt.h"
#include "odbc/statements/Hstmt.h"
#include "odbc/support/ScriptedOdbc.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSource.h"

#include <algorithm>
#include <memory>

namespace {

// The three ways the looping tests set a dataset up: Uncached reads every record through the
// driver's cursor, while Cached and CachedRowSet both turn on the dataset's cache.
enum class Mode
{
    Uncached,
    Cached,
    CachedRowSet // a cache filled ten rows per fetch
};

// Labels each run for SCOPED_TRACE so a failure names its mode; every case returns, so "?" comes
// back only for a value outside the three enumerators.
const char* Name(Mode mode)
{
    switch (mode) {
    case Mode::Uncached:
        return "uncached";
    case Mode::Cached:
        return "cached";
    case Mode::CachedRowSet:
        return "cached, row sets of 10";
    }
    return "?";
}

// Called before Open, because setting RowSetSize on an open dataset closes it (see the last test).
// Every mode but Uncached sets the cache, and CachedRowSet also asks for ten rows per fetch.
void Apply(TOEDataSet& ds, Mode mode)
{
    ds.SetCached(mode != Mode::Uncached);
    if (mode == Mode::CachedRowSet)
        ds.hStmt().SetRowSetSize(10);
}

// A grid's view of the dataset: a window of several records.
class GridLink : public TDataLink
{
};

// The People rows carry ids 1 to 12 in order (checked by IdsToEof below), so the current id also
// gives the record's position.
int Id(TDataSet& ds)
{
    return ds.FieldByName("id")->AsInteger();
}

} // namespace

class DataSetNavigation : public DataSetTest
{
protected:
    // Each test gets a fresh twelve-row table; the base SetUp may skip the database, and then no
    // table is made.
    void SetUp() override
    {
        DataSetTest::SetUp();
        if (IsSkipped())
            return;
        // People creates a table, so a read-only database cannot run these tests.
        ZIRA_REQUIRE(Writable(), "DataBase.mdb is read-only; its own tests are the DataBaseMdb suite");
        table = People(12);
    }
    // The where text goes between the table and ORDER BY, so it must start with a space. For
    // example, " WHERE id <= 7" gives "SELECT id, name FROM t WHERE id <= 7 ORDER BY id". The
    // caller deletes the dataset.
    TOEDataSet* Open(Mode mode, const std::string& where = {})
    {
        TOEDataSet* ds = NewDataSet("SELECT id, name FROM " + table + where + " ORDER BY id");
        Apply(*ds, mode);
        ds->Open();
        return ds;
    }
    std::string table;
};

TEST_P(DataSetNavigation, MovesThroughTheRowsWithAndWithoutAGrid)
{
    // One move and the state expected after it. The value the move returns is not checked here.
    struct Step
    {
        const char* what;
        int (*move)(TDataSet&);
        int id;
        bool bof, eof;
    };
    // The steps run in order on one dataset, each starting where the last one stopped. Open sits
    // on 1; +2 gives 3; -1 gives 2; Last gives 12 with Eof; +1 at the end stays on 12 and still
    // Eof; -4 from 12 gives 8; First gives 1 with Bof; +5 gives 6; -10 from 6 stops on 1 with Bof.
    const Step steps[] = {
        {"open", [](TDataSet&) { return 0; }, 1, true, false},
        {"next", [](TDataSet& ds) { return ds.MoveBy(2); }, 3, false, false},
        {"prior", [](TDataSet& ds) { return ds.MoveBy(-1); }, 2, false, false},
        {"last",
         [](TDataSet& ds) {
             // First and Last return nothing, so these captureless lambdas return 0 to fit the
             // int(*)(TDataSet&) pointer.
             ds.Last();
             return 0;
         },
         12, false, true},
        {"next at the end", [](TDataSet& ds) { return ds.MoveBy(1); }, 12, false, true},
        {"back", [](TDataSet& ds) { return ds.MoveBy(-4); }, 8, false, false},
        {"first",
         [](TDataSet& ds) {
             ds.First();
             return 0;
         },
         1, true, false},
        {"forward", [](TDataSet& ds) { return ds.MoveBy(5); }, 6, false, false},
        {"back past the start", [](TDataSet& ds) { return ds.MoveBy(-10); }, 1, true, false},
    };
    // Six runs: each mode with a window of one record and with a window of five. The expected
    // steps are the same for both windows, so the window must not change which record is current.
    for (const Mode mode : {Mode::Uncached, Mode::Cached, Mode::CachedRowSet}) {
        for (const int window : {1, 5}) {
            SCOPED_TRACE(std::string(Name(mode)) + ", window " + std::to_string(window));
            TOEDataSet* ds = Open(mode);
            TDataSource source;
            GridLink grid;
            // The window is set before the link is attached, so the dataset sees a grid of that
            // many records from the start.
            grid.SetBufferCount(window);
            source.SetDataSet(ds);
            grid.SetDataSource(&source);
            for (const Step& step : steps) {
                step.move(*ds);
                EXPECT_EQ(Id(*ds), step.id) << step.what;
                EXPECT_EQ(ds->Bof(), step.bof) << step.what;
                EXPECT_EQ(ds->Eof(), step.eof) << step.what;
            }
            // The last step left the dataset on record 1, so reading on to Eof must give all
            // twelve ids in order.
            EXPECT_EQ(IdsToEof(*ds), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
            // The grid is detached before the dataset is deleted, so the link no longer refers to
            // it.
            grid.SetDataSource(nullptr);
            delete ds;
        }
    }
}

TEST_P(DataSetNavigation, CachedRecNoAndRecordCount)
{
    for (const Mode mode : {Mode::Cached, Mode::CachedRowSet}) {
        SCOPED_TRACE(Name(mode));
        TOEDataSet* ds = Open(mode);
        // RecNo counts from 1: after MoveBy(3) from record 1 it is 4.
        EXPECT_EQ(ds->RecNo(), 1);
        ds->MoveBy(3);
        EXPECT_EQ(ds->RecNo(), 4);
        EXPECT_EQ(ds->RecordCount(), 12) << "the cache counts its rows, whatever the driver says";
        EXPECT_EQ(ds->RecNo(), 4) << "counting does not move";
        EXPECT_EQ(Id(*ds), 4);
        // Setting RecNo moves to that record; 40 is past the twelve rows, so the dataset stops on
        // record 12.
        ds->RecNo(9);
        EXPECT_EQ(Id(*ds), 9);
        ds->RecNo(40);
        EXPECT_EQ(Id(*ds), 12) << "beyond the last row ends on the last row";
        EXPECT_EQ(ds->RecNo(), 12);
        // Even with rcCustom the cached dataset still reports its own count of 12.
        ds->hStmt().SetRowCountMethod(rcCustom);
        EXPECT_EQ(ds->RecordCount(), 12);
        delete ds;
    }
    // No id is above 100, so the cached dataset opens empty and counts 0.
    TOEDataSet* empty = Open(Mode::Cached, " WHERE id > 100");
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_EQ(empty->RecordCount(), 0);
}

TEST_P(DataSetNavigation, UncachedRecordCountComesFromTheDriverOrACountStatement)
{
    TOEDataSet* ds = Open(Mode::Uncached, " WHERE id <= 7");
    // Every method must count the seven rows with ids 1 to 7; int(method) names the method that
    // failed.
    for (const TRowCountMethod method : {rcFunction, rcSelect, rcTraverse}) {
        ds->hStmt().SetRowCountMethod(method);
        EXPECT_EQ(ds->RecordCount(), 7) << int(method);
    }
    // After all three counts the cursor must still be on record 1, and Next must reach 2.
    EXPECT_EQ(Id(*ds), 1);
    ds->Next();
    EXPECT_EQ(Id(*ds), 2) << "counting left the cursor alone";
}

TEST_P(DataSetNavigation, AbsoluteAndRelativeMovesLandOnARowAndSayWhetherItExisted)
{
    // A move is absolute or relative by n. ok says whether the target row existed, and id is where
    // the dataset lands.
    struct Move
    {
        bool relative;
        int n;
        bool ok;
        int id;
    };
    // Trace: absolute 4 gives 4; +3 gives 7; -2 gives 5; -9 from 5 would be -4, so it stops on 1
    // and is not ok; +20 from 1 would be 21, so it stops on 12; absolute 0 has no row and lands on
    // 1; absolute 30 lands on 12; absolute 12 is found.
    const Move moves[] = {
        {false, 4, true, 4},   {true, 3, true, 7},     {true, -2, true, 5},
        {true, -9, false, 1},  // past the start: on the first row
        {true, 20, false, 12}, // past the end: on the last row
        {false, 0, false, 1},  {false, 30, false, 12}, {false, 12, true, 12},
    };
    for (const Mode mode : {Mode::Uncached, Mode::Cached}) {
        SCOPED_TRACE(Name(mode));
        TOEDataSet* ds = Open(mode);
        for (const Move& m : moves) {
            const bool ok = m.relative ? ds->MoveRelative(m.n) : ds->MoveAbsolute(m.n);
            // Through the cursor the driver answers: PostgreSQL's gives the first row of a move
            // back past the start as found.
            if (mode == Mode::Cached || Database() != TestDatabase::Postgres || m.n >= 0) {
                EXPECT_EQ(ok, m.ok) << (m.relative ? "relative " : "absolute ") << m.n;
            }
            EXPECT_EQ(Id(*ds), m.id) << (m.relative ? "relative " : "absolute ") << m.n;
        }
        delete ds;
    }
}

TEST_P(DataSetNavigation, BookmarksFindTheirRecordAgainOrAreAbsent)
{
    for (const Mode mode : {Mode::Uncached, Mode::Cached}) {
        SCOPED_TRACE(Name(mode));
        TOEDataSet* ds = Open(mode);
        // MoveBy(4) from record 1 reaches record 5, the id expected after GotoBookmark below.
        ds->MoveBy(4);
        const TBookmark mark = ds->Bookmark();
        // This attribute bit decides the uncached branch: when it is clear, the records are
        // expected to carry empty bookmarks.
        const bool cursorBookmarks = (ds->Hstmt().CursorAttributes() & 8) != 0;
        if (mode == Mode::Uncached && !cursorBookmarks) {
            // The cursor has no bookmarks: the records have none either, and nothing pretends.
            EXPECT_TRUE(mark.empty());
            ds->Last();
            // Going to an empty bookmark must not move the dataset, so it stays on record 12.
            ds->GotoBookmark(mark);
            EXPECT_EQ(Id(*ds), 12);
            delete ds;
            continue;
        }
        // ASSERT ends the test here, since the comparisons below mean nothing with an empty
        // bookmark.
        ASSERT_FALSE(mark.empty());
        EXPECT_EQ(static_cast<int>(mark.size()), ds->BookmarkSize());
        ds->Last();
        const TBookmark last = ds->Bookmark();
        // Records 5 and 12 must have different bookmarks, and a bookmark must compare equal to
        // itself.
        EXPECT_NE(ds->CompareBookmarks(mark.data(), last.data()), 0);
        EXPECT_EQ(ds->CompareBookmarks(mark.data(), mark.data()), 0);
        ds->GotoBookmark(mark);
        EXPECT_EQ(Id(*ds), 5);
        EXPECT_EQ(ds->CompareBookmarks(ds->Bookmark().data(), mark.data()), 0);
        delete ds;
    }
}

// Without the cache every record fetched keeps its row's bookmark. Where the driver fills a bound
// bookmark column with each fetch, the bookmarks come with the rows: no positioning and no read apart
// per record (two driver calls a row, a tenth of PostgreSQL's browse). Each record's bookmark leads
// back to it, going back and forth over keyset and static cursors, whether the statement also binds
// them because its BindBookmarks says so or not.
TEST_P(DataSetNavigation, BookmarksWithoutTheCacheComeWithTheRowsWhereTheDriverBindsThem)
{
    // Four runs: cursor type 1 (keyset) and 3 (static), each with BindBookmarks off and then on.
    for (const std::uint32_t cursor : {1u, 3u})
        for (const bool bound : {false, true}) {
            SCOPED_TRACE(std::string(cursor == 1 ? "keyset" : "static") + (bound ? ", BindBookmarks" : ""));
            TOEDataSet* ds = NewDataSet("SELECT id, name FROM " + table + " ORDER BY id");
            ds->hStmt().SetCursorType(cursor);
            ds->hStmt().SetBindBookmarks(bound);
            // The calls map is read below as counts of SQLSetPos and SQLGetData. The object is
            // made before Open, so the browse that follows is within what it counts.
            ScriptedOdbc odbc;
            ds->Open();
            std::vector<TBookmark> marks;
            // Bookmarks are collected during one forward browse, so marks[i] belongs to the record
            // with id i + 1.
            for (; !ds->Eof(); ds->Next())
                marks.push_back(ds->Bookmark());
            ASSERT_EQ(marks.size(), 12u);
            // Without bookmark support on this cursor, nothing more is checked, the call counts
            // included.
            if ((ds->Hstmt().CursorAttributes() & SQL_CA1_BOOKMARK) == 0) {
                delete ds;
                continue;
            }
            // Only drivers whose traits say they fill bound bookmark columns are held to zero
            // SQLSetPos and SQLGetData calls.
            if (c.Traits().FillsBoundBookmarks) {
                EXPECT_EQ(odbc.calls["SQLSetPos"], 0) << "positioned on the records to read their bookmarks";
                EXPECT_EQ(odbc.calls["SQLGetData"], 0) << "read the records' bookmarks apart";
            }
            // The ids are visited out of order so that each jump goes both backward and forward.
            for (const int id : {7, 1, 12, 2, 11}) {
                SCOPED_TRACE("record " + std::to_string(id));
                const TBookmark& mark = marks[static_cast<std::size_t>(id - 1)];
                ASSERT_FALSE(mark.empty());
                // Exactly one record may hold this bookmark.
                EXPECT_EQ(std::count(marks.begin(), marks.end(), mark), 1) << "another record's bookmark";
                ds->GotoBookmark(mark);
                EXPECT_EQ(Id(*ds), id);
                EXPECT_EQ(ds->CompareBookmarks(ds->Bookmark().data(), mark.data()), 0);
            }
            ds->First();
            EXPECT_EQ(Id(*ds), 1);
            // MoveBy(5) from record 1 reaches record 6, whose bookmark was gathered as marks[5].
            ds->MoveBy(5);
            EXPECT_EQ(ds->CompareBookmarks(ds->Bookmark().data(), marks[5].data()), 0);
            delete ds;
        }
}

// A record's bookmark is the same whichever way the record was read (forward, backward from the end,
// by a jump): each record has its own, and it leads back to that record. Over every way the records
// come: the cache, and the cursors with bookmarks read apart or bound.
TEST_P(DataSetNavigation, EachRecordKeepsOneBookmarkWhicheverWayItWasRead)
{
    struct Way
    {
        const char* name;
        Mode mode;
        std::uint32_t cursor; // the statement's CursorType; the default keeps the dataset's choice
        bool bound;
    };
    // The cursor and bound values apply only to the uncached ways, since SetCursorType and
    // SetBindBookmarks are called only for those.
    const Way ways[] = {
        {"cached", Mode::Cached, 0, false},   {"cached, row sets of 10", Mode::CachedRowSet, 0, false},
        {"keyset", Mode::Uncached, 1, false}, {"keyset, BindBookmarks", Mode::Uncached, 1, true},
        {"static", Mode::Uncached, 3, false}, {"static, BindBookmarks", Mode::Uncached, 3, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // unique_ptr frees the dataset on continue and on a failed ASSERT alike.
        std::unique_ptr<TOEDataSet> ds(NewDataSet("SELECT id, name FROM " + table + " ORDER BY id"));
        Apply(*ds, way.mode);
        if (way.mode == Mode::Uncached) {
            ds->hStmt().SetCursorType(way.cursor);
            ds->hStmt().SetBindBookmarks(way.bound);
        }
        ds->Open();
        if (way.mode == Mode::Uncached && (ds->Hstmt().CursorAttributes() & SQL_CA1_BOOKMARK) == 0)
            continue; // this cursor has no bookmarks here (BookmarksFindTheirRecordAgainOrAreAbsent)
        std::vector<TBookmark> forward;
        for (ds->First(); !ds->Eof(); ds->Next())
            forward.push_back(ds->Bookmark());
        ASSERT_EQ(forward.size(), 12u);
        std::vector<TBookmark> backward;
        // The backward list is built from record 12 down to record 1, then reversed, so it must
        // equal the forward list element by element.
        for (ds->Last(); !ds->Bof(); ds->Prior())
            backward.push_back(ds->Bookmark());
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, forward) << "read backward, the records have other bookmarks";
        ds->First();
        // MoveBy(6) from record 1 reaches record 7, whose bookmark is forward[6].
        ds->MoveBy(6);
        EXPECT_EQ(ds->Bookmark(), forward[6]) << "reached by a jump";
        for (std::size_t i = 0; i < forward.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i + 1));
            EXPECT_EQ(static_cast<int>(forward[i].size()), ds->BookmarkSize());
            EXPECT_EQ(std::count(forward.begin(), forward.end(), forward[i]), 1)
                << "another record's bookmark";
        }
        // GotoBookmark is given the bookmark gathered for each id, at index id - 1.
        for (const int id : {12, 1, 7, 2, 11, 6}) {
            ds->GotoBookmark(forward[static_cast<std::size_t>(id - 1)]);
            EXPECT_EQ(Id(*ds), id);
        }
    }
}

TEST_P(DataSetNavigation, RowsEditedAndDeletedWhileOpenAreFoundByBookmarksOfTheDriversLength)
{
    // PostgreSQL's bookmarks have 4 bytes, fewer than the records' bookmark block: the dataset's own
    // bookmarks of such rows are compared with the cursor's as it fetches.
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bookmarks bound" : "bookmarks read row by row");
        // Each pass edits and deletes rows, so it gets its own five-row table.
        const std::string rows = People(5);
        TOEDataSet* ds = NewDataSet("SELECT id, name FROM " + rows + " ORDER BY id");
        // Cursor type 3 is the static cursor. The target names the table with "id" as its key, so
        // posted edits and deletes can be written back.
        ds->hStmt().SetCursorType(3);
        ds->hStmt().SetBindBookmarks(bound);
        ds->SetEditable(true);
        ds->hStmt().Target().SetTarget(rows, "id;", "");
        ds->Open();
        // Row 2 is renamed and row 3 is deleted while the cursor stays open.
        ASSERT_TRUE(ds->Locate("id", Variant(2), 0));
        ds->Edit();
        ds->FieldByName("name")->SetAsString("two");
        ds->Post();
        ASSERT_TRUE(ds->Locate("id", Variant(3), 0));
        ds->Delete();
        std::string shown;
        for (ds->First(); !ds->Eof(); ds->Next())
            shown += std::to_string(Id(*ds)) + ds->FieldByName("name")->AsString() + " ";
        // Each line holds the id followed directly by its name. Row 2 shows its posted name, and
        // row 3 is gone.
        EXPECT_EQ(shown, "1n1 2two 4n4 5n5 ");
        delete ds;
    }
}

TEST_P(DataSetNavigation, ForwardOnlyCursorBrowsesForwardAndNeverGoesBack)
{
    TOEDataSet* ds = NewDataSet("SELECT id, name FROM " + table + " ORDER BY id");
    // Cursor type 0, the forward-only cursor this test is about.
    ds->hStmt().SetCursorType(0);
    ds->Open();
    ds->Next();
    // From record 2 a move back fetches nothing: it returns 0 and leaves the dataset on 2. A move
    // of 2 then returns 2 and lands on 4.
    EXPECT_EQ(ds->MoveBy(-1), 0) << "nothing before it can be fetched";
    EXPECT_EQ(Id(*ds), 2);
    EXPECT_EQ(ds->MoveBy(2), 2);
    EXPECT_EQ(Id(*ds), 4);
}

TEST_P(DataSetNavigation, CursorOptionsCloseAnOpenDataSetAndRowSetsSwitchTheCache)
{
    struct Option
    {
        const char* name;
        void (*set)(TDataSetHstmt&);
        bool closes;
    };
    // The first four options change how the cursor is opened and must close the dataset. The other
    // six must leave it open.
    const Option options[] = {
        {"ConcurrencyType", [](TDataSetHstmt& h) { h.SetConcurrencyType(1); }, true},
        {"CursorType", [](TDataSetHstmt& h) { h.SetCursorType(3); }, true},
        {"RowSetSize", [](TDataSetHstmt& h) { h.SetRowSetSize(1); }, true},
        {"BindBookmarks", [](TDataSetHstmt& h) { h.SetBindBookmarks(false); }, true},
        {"BlobSize", [](TDataSetHstmt& h) { h.SetBlobSize(70000); }, false},
        {"BlobDeferral", [](TDataSetHstmt& h) { h.SetBlobDeferral(true); }, false},
        {"StringTrimming", [](TDataSetHstmt& h) { h.SetStringTrimming(stTrimBoth); }, false},
        {"EmptyStringToNull", [](TDataSetHstmt& h) { h.SetEmptyStringToNull(enAlways); }, false},
        {"RowCountMethod", [](TDataSetHstmt& h) { h.SetRowCountMethod(rcSelect); }, false},
        {"ExecAsync", [](TDataSetHstmt& h) { h.SetExecAsync(false); }, false},
    };
    // Each option gets a fresh dataset moved to record 2, so a dataset that stays open must still
    // be on 2.
    for (const Option& option : options) {
        TOEDataSet* ds = Open(Mode::Uncached);
        ds->Next();
        option.set(ds->hStmt());
        EXPECT_EQ(ds->Active(), !option.closes) << option.name;
        if (ds->Active()) {
            EXPECT_EQ(Id(*ds), 2) << option.name << " left the cursor alone";
        }
        delete ds;
    }

    TOEDataSet* ds = Open(Mode::Uncached);
    // A row set of 10 on an open uncached dataset closes it, turns on the cache and sets cursor
    // type 0.
    ds->hStmt().SetRowSetSize(10);
    EXPECT_FALSE(ds->Active());
    EXPECT_TRUE(ds->Cached()) << "a row set of several rows is read into the cache";
    EXPECT_EQ(ds->Hstmt().CursorType(), 0u);
    ds->Open();
    // Turning SkipByCursor off reverses that: the dataset closes, the cache goes off, the row set
    // goes back to 1 and the cursor type is no longer 0.
    ds->hStmt().SetSkipByCursor(false);
    EXPECT_FALSE(ds->Active());
    EXPECT_FALSE(ds->Cached());
    EXPECT_EQ(ds->hStmt().RowSetSize(), 1u);
    EXPECT_NE(ds->Hstmt().CursorType(), 0u);
    ds->Open();
    EXPECT_EQ(IdsToEof(*ds).size(), 12u);
}

ZIRA_ON_EACH_DATABASE(DataSetNavigation);
