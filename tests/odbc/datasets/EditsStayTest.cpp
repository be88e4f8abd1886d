// What a posted edit leaves: a second edit of the same record keeps the first, a changed key can be
// edited again, a filter change never drops an open edit, and a refresh never pretends a row that is
// gone is still there; over every way of writing rows back, the statement's default cursor included.
#include "WriteBackRig.h"

#include "odbc/base/OcihError.h"
#include "odbc/datasets/DataSetHstmt.h"
#include "odbc/datasets/OEQuery.h"
#include "odbc/statements/Hstmt.h"

#include <algorithm>
#include <functional>

namespace {

// The ways of writing back, with the statement's default cursor (keyset, which SQLite serves as a
// static cursor without bookmarks) ahead of those of the rig.
struct EditMode
{
    const char* name;
    std::function<void(TOEDataSet&)> setUp;
    bool cachedUpdates = false;
};

const std::vector<EditMode>& EditModes()
{
    static const std::vector<EditMode> modes = {
        {"default cursor", [](TOEDataSet&) {}},
        {"default cursor, generated statements",
         [](TOEDataSet& ds) {
             ds.hStmt().SetSkipByPosition(true);
             ds.hStmt().SetSkipByCursor(true);
         }},
        {"static cursor", [](TOEDataSet& ds) { SetWriteMode(ds, WriteMode::Cursor); }},
        {"static cursor, generated statements",
         [](TOEDataSet& ds) { SetWriteMode(ds, WriteMode::Generated); }},
        {"cached", [](TOEDataSet& ds) { SetWriteMode(ds, WriteMode::Cached); }},
        {"cached updates", [](TOEDataSet& ds) { SetWriteMode(ds, WriteMode::CachedUpdates); }, true},
    };
    return modes;
}

// "id name amount*10" of each row.
std::string Amounts(THdbc& connection, const std::string& table)
{
    return RowsAsText(connection,
                      "SELECT id, name, CAST(amount * 10 AS INTEGER) FROM " + table + " ORDER BY id");
}

} // namespace

class EditsStay : public WriteBackTest
{
protected:
    TOEDataSet* Open(const std::string& table, const EditMode& mode)
    {
        TOEDataSet* ds = NewDataSet("SELECT id, name, amount FROM " + table + " ORDER BY id");
        mode.setUp(*ds);
        ds->SetEditable(true);
        ds->hStmt().Target().SetTarget(table, "id;", "");
        ds->Open();
        return ds;
    }
    static void Apply(TOEDataSet& ds, const EditMode& mode)
    {
        if (mode.cachedUpdates)
            ds.ApplyUpdates();
    }
};

TEST_P(EditsStay, ASecondEditOfARecordKeepsTheFirst)
{
    for (const EditMode& mode : EditModes()) {
        SCOPED_TRACE(mode.name);
        const std::string table = People(3);
        TOEDataSet* ds = Open(table, mode);
        GoTo(*ds, 2);
        ds->Edit();
        ds->FieldByName("name")->SetAsString("two");
        ds->Post();
        // Away and back: the record is read again.
        ds->Next();
        ds->Prior();
        EXPECT_EQ(Current(*ds), "2 two");
        ds->Edit();
        ds->FieldByName("amount")->SetAsFloat(7.5);
        ds->Post();
        // Found again by a search, and edited a third time.
        ds->First();
        GoTo(*ds, 2);
        EXPECT_EQ(Current(*ds), "2 two");
        EXPECT_EQ(ds->FieldByName("amount")->AsFloat(), 7.5);
        ds->Edit();
        ds->FieldByName("name")->SetAsString("deux");
        ds->Post();
        Apply(*ds, mode);
        EXPECT_EQ(Amounts(c, table), "1 n1 15|2 deux 75|3 n3 45");
        EXPECT_EQ(Shown(*ds), "1 n1|2 deux|3 n3");
        ds->Close();
    }
}

TEST_P(EditsStay, ADeletedRecordStaysGoneWhenTheRowsAreReadAgain)
{
    for (const EditMode& mode : EditModes()) {
        SCOPED_TRACE(mode.name);
        const std::string table = People(4);
        TOEDataSet* ds = Open(table, mode);
        Rename(*ds, 3, "three");
        Remove(*ds, 2);
        Remove(*ds, 3);
        ds->Last();
        ds->Prior();
        EXPECT_EQ(Current(*ds), "1 n1");
        Apply(*ds, mode);
        EXPECT_EQ(Shown(*ds), "1 n1|4 n4");
        EXPECT_EQ(Rows(table), "1 n1|4 n4");
        ds->Close();
    }
}

TEST_P(EditsStay, AQueryKeepsItsEditsAndDeletesToo)
{
    // TOEQuery finds the key itself; the same records, through its default cursor and its cache.
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "default cursor");
        const std::string table = People(4);
        auto* q = new TOEQuery(form.get());
        q->SetHdbc(&c);
        q->SQL().Add("SELECT id, name, amount FROM " + table + " ORDER BY id");
        q->SetCached(cached);
        q->SetEditable(true);
        q->Open();
        Rename(*q, 2, "two");
        q->Next();
        q->Prior();
        q->Edit();
        q->FieldByName("amount")->SetAsFloat(7.5);
        q->Post();
        Remove(*q, 3);
        EXPECT_EQ(Amounts(c, table), "1 n1 15|2 two 75|4 n4 60");
        EXPECT_EQ(Shown(*q), "1 n1|2 two|4 n4");
        q->Close();
    }
}

TEST_P(EditsStay, ARecordWhoseKeyChangedCanBeEditedAgain)
{
    for (const EditMode& mode : EditModes()) {
        SCOPED_TRACE(mode.name);
        const std::string table = People(3);
        TOEDataSet* ds = Open(table, mode);
        EXPECT_NO_THROW({
            Rekey(*ds, 2, 20);
            ds->Edit();
            ds->FieldByName("name")->SetAsString("twenty");
            ds->Post();
            ds->Next();
            ds->Prior();
            ds->Edit();
            ds->FieldByName("id")->SetAsInteger(21);
            ds->Post();
            GoTo(*ds, 21);
            ds->Edit();
            ds->FieldByName("amount")->SetAsFloat(2);
            ds->Post();
            Apply(*ds, mode);
        });
        EXPECT_EQ(Amounts(c, table), "1 n1 15|3 n3 45|21 twenty 20");
        ds->Close();
    }
}

TEST_P(EditsStay, AFilterChangeNeverDropsAnOpenEdit)
{
    const std::vector<std::pair<const char*, std::function<void(TOEDataSet&)>>> changes = {
        {"Filtered", [](TOEDataSet& ds) { ds.SetFiltered(true); }},
        {"OnFilterRecord",
         [](TOEDataSet& ds) { ds.SetOnFilterRecord([](TDataSet*, bool& accept) { accept = true; }); }},
    };
    for (const EditMode& mode : EditModes()) {
        for (const auto& [what, change] : changes) {
            SCOPED_TRACE(std::string(mode.name) + ", " + what);
            const std::string table = People(3);
            TOEDataSet* ds = Open(table, mode);
            ds->SetOnFilterRecord([](TDataSet*, bool& accept) { accept = true; });
            GoTo(*ds, 2);
            ds->Edit();
            ds->FieldByName("name")->SetAsString("kept");
            change(*ds);
            EXPECT_EQ(ds->State(), dsBrowse);
            Apply(*ds, mode);
            EXPECT_EQ(Rows(table), "1 n1|2 kept|3 n3");
            EXPECT_EQ(Shown(*ds), "1 n1|2 kept|3 n3");
            ds->Close();
        }
    }
}

// A filter's handler reads the record it is asked about as the dataset shows it: with its posted edit
// (kept apart from the cursor's row where there is no cache) and never a deleted one, whether the
// dataset is Filtered or FindFirst and FindNext filter; cached updates cancelled bring the rows back.
TEST_P(EditsStay, AFilterSeesPostedEditsAndNoDeletedRecord)
{
    for (const EditMode& mode : EditModes()) {
        SCOPED_TRACE(mode.name);
        const std::string table = People(5);
        TOEDataSet* ds = Open(table, mode);
        std::vector<std::string> accepted = {"b2", "n3", "n5"};
        ds->SetOnFilterRecord([&](TDataSet* d, bool& accept) {
            const std::string name = d->FieldByName("name")->AsString();
            accept = std::find(accepted.begin(), accepted.end(), name) != accepted.end();
        });
        Rename(*ds, 2, "b2");
        Remove(*ds, 3);
        ds->SetFiltered(true);
        EXPECT_EQ(Shown(*ds), "2 b2|5 n5");
        ds->SetFiltered(false);
        EXPECT_TRUE(ds->FindFirst());
        EXPECT_EQ(Current(*ds), "2 b2");
        EXPECT_TRUE(ds->FindNext());
        EXPECT_EQ(Current(*ds), "5 n5");
        EXPECT_FALSE(ds->FindNext());
        EXPECT_EQ(Shown(*ds), "1 n1|2 b2|4 n4|5 n5");
        if (mode.cachedUpdates) {
            ds->CancelUpdates();
            accepted = {"n2", "n3"};
            ds->SetFiltered(true);
            EXPECT_EQ(Shown(*ds), "2 n2|3 n3");
            ds->SetFiltered(false);
            EXPECT_TRUE(ds->FindLast());
            EXPECT_EQ(Current(*ds), "3 n3");
            EXPECT_EQ(Rows(table), "1 n1|2 n2|3 n3|4 n4|5 n5");
        } else {
            EXPECT_EQ(Rows(table), "1 n1|2 b2|4 n4|5 n5");
        }
        ds->Close();
    }
}

TEST_P(EditsStay, RefreshOfARowDeletedElsewhereSaysSo)
{
    for (const EditMode& mode : EditModes()) {
        if (mode.cachedUpdates)
            continue; // refreshes nothing from the database: the cache is what it shows
        SCOPED_TRACE(mode.name);
        const std::string table = People(3);
        TOEDataSet* ds = Open(table, mode);
        GoTo(*ds, 2);
        Exec("DELETE FROM " + table + " WHERE id = 2");
        try {
            ds->Refresh();
            ADD_FAILURE() << "Refresh returned, showing " << Current(*ds);
        } catch (const RIDIZOrurori& e) {
            EXPECT_NE(std::string(e.what()).find("Row not found"), std::string::npos) << e.what();
        }
        ds->Close();
    }
}

TEST_P(EditsStay, ATimeOfMidnightIsShownAsATimeAndStaysWhenAnotherColumnIsEdited)
{
    for (const EditMode& mode : EditModes()) {
        SCOPED_TRACE(mode.name);
        const std::string table = NewTable("(id INTEGER PRIMARY KEY, name VARCHAR(10), t TIME)");
        Exec("INSERT INTO " + table + " VALUES (1, 'a', '00:00:00')");
        Exec("INSERT INTO " + table + " VALUES (2, 'b', '23:59:59')");
        TOEDataSet* ds = NewDataSet("SELECT id, name, t FROM " + table + " ORDER BY id");
        mode.setUp(*ds);
        ds->SetEditable(true);
        ds->hStmt().Target().SetTarget(table, "id;", "");
        ds->Open();
        EXPECT_EQ(ds->FieldByName("t")->DataType(), ftTime);
        EXPECT_EQ(ds->FieldByName("t")->AsString(), "00:00:00");
        Rename(*ds, 1, "x");
        Rename(*ds, 2, "y");
        GoTo(*ds, 1);
        EXPECT_EQ(ds->FieldByName("t")->AsString(), "00:00:00");
        Apply(*ds, mode);
        EXPECT_EQ(RowsAsText(c, "SELECT id, name, t FROM " + table + " ORDER BY id"),
                  "1 x 00:00:00|2 y 23:59:59");
        ds->Close();
    }
}

ZIRA_ON_EACH_DATABASE(EditsStay);
