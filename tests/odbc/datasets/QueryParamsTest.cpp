// TOEQuery's parameters on real drivers: input and output parameters of a procedure call on
// PostgreSQL (by statement text and from the catalog), values longer than the default buffer, booleans,
// values of types bound as text, NULLs, midnight and the date zero, and a parameter whose type changes
// between executions.
#include "odbc/base/OcihError.h"
#include "odbc/datasets/OEParams.h"
#include "odbc/datasets/OEQuery.h"
#include "odbc/statements/Hstmt.h"
#include "odbc/support/EachDatabase.h"
#include "odbc/support/SqlHelpers.h"
#include "platform/core/DateTime.h"
#include "platform/db/Field.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Drops a function a test created, however the test ends.
struct DropFunction
{
    THdbc& c;
    std::string name;
    // Runs when the guard leaves scope, including when an ASSERT returns early. The guard is
    // declared only after CREATE succeeded, and ExecSql's result is ignored here.
    ~DropFunction() { ExecSql(c, "DROP FUNCTION " + name); }
};

// Each test uses the one TOEQuery q, tied to the fixture's connection in SetUp.
class QueryParams : public EachDatabase
{
protected:
    void SetUp() override
    {
        EachDatabase::SetUp();
        // If the database is skipped or the base setup failed, q is never given a connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        q.SetHdbc(&c);
    }
    void TearDown() override
    {
        // The query is closed and its statement ended before the base TearDown runs.
        q.Close();
        q.Hstmt().Terminate();
        EachDatabase::TearDown();
    }

    void SetText(const std::string& text)
    {
        // Clear comes first so the new statement replaces the old text instead of being added
        // after it.
        q.SQL().Clear();
        q.SQL().Add(text);
    }

    TOEQuery q;
};

TEST_P(QueryParams, InputAndOutputParametersOfAProcedureCall)
{
    ZIRA_REQUIRE(Database() == TestDatabase::Postgres, "no procedures with output parameters here");
    // The process id makes the function name unique to this run.
    const std::string proc = "zira_sum" + std::to_string(getpid());
    ASSERT_EQ(
        ExecSql(c, "CREATE FUNCTION " + proc +
                       "(a integer, INOUT b integer, OUT c varchar, OUT d date, OUT e timestamp) AS $$ BEGIN "
                       "b := a + b; c := 'sum ' || b; d := DATE '2024-02-29'; "
                       "e := TIMESTAMP '2024-02-29 13:14:15'; END $$ LANGUAGE plpgsql"),
        0);
    const DropFunction drop{c, proc};

    // By statement text: the driver cannot describe a call's markers, so the caller says what they are.
    SetText("{call " + proc + "(:a, :b, :c, :d, :e)}");
    // The five markers :a to :e become five parameters. Only a is left as a plain input.
    ASSERT_EQ(q.ParamCount(), 5);
    q.ParamByName("a")->SetAsInteger(5);
    q.ParamByName("b")->SetAsInteger(7);
    q.ParamByName("b")->SetParamType(ptInputOutput);
    q.ParamByName("c")->SetDataType(ftString);
    q.ParamByName("c")->SetParamType(ptOutput);
    q.ParamByName("d")->SetDataType(ftDate);
    q.ParamByName("d")->SetParamType(ptOutput);
    q.ParamByName("e")->SetDataType(ftDateTime);
    q.ParamByName("e")->SetParamType(ptOutput);
    q.ExecSQL();
    // b = a + b = 5 + 7 = 12, and c is "sum " followed by b.
    EXPECT_EQ(q.ParamByName("b")->AsInteger(), 12);
    EXPECT_EQ(q.ParamByName("c")->AsString(), "sum 12");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", q.ParamByName("d")->AsDateTime()), "2024-02-29");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", q.ParamByName("e")->AsDateTime()), "2024-02-29 13:14:15");

    // Again with other inputs: the bound buffers take the new values.
    q.ParamByName("a")->SetAsInteger(-1);
    q.ParamByName("b")->SetAsInteger(100);
    q.ExecSQL();
    // -1 + 100 = 99, read from the same parameters without setting their types again.
    EXPECT_EQ(q.ParamByName("b")->AsInteger(), 99);
    EXPECT_EQ(q.ParamByName("c")->AsString(), "sum 99");

    // From the catalog: names, types and directions as the procedure declares them.
    q.SetStoredProcName(proc);
    // The parameters are rebuilt from the catalog, so the types set by hand above are no longer
    // used.
    ASSERT_EQ(q.ParamCount(), 5);
    EXPECT_EQ(q.ParamByName("a")->ParamType(), ptInput);
    EXPECT_EQ(q.ParamByName("b")->ParamType(), ptInputOutput);
    EXPECT_EQ(q.ParamByName("c")->ParamType(), ptOutput);
    EXPECT_EQ(q.ParamByName("d")->DataType(), ftDate);
    q.ParamByName("a")->SetAsInteger(1);
    q.ParamByName("b")->SetAsInteger(2);
    q.ExecSQL();
    // 1 + 2 = 3.
    EXPECT_EQ(q.ParamByName("b")->AsInteger(), 3);
    EXPECT_EQ(q.ParamByName("c")->AsString(), "sum 3");
}

TEST_P(QueryParams, AnOutputTextLongerThanItsBufferIsAnErrorNeverACutValue)
{
    ZIRA_REQUIRE(Database() == TestDatabase::Postgres, "no procedures with output parameters here");
    const std::string proc = "zira_long" + std::to_string(getpid());
    ASSERT_EQ(ExecSql(c, "CREATE FUNCTION " + proc +
                             "(n integer, OUT t varchar, OUT k integer) AS $$ BEGIN t := repeat('x', n); "
                             "k := n; END $$ LANGUAGE plpgsql"),
              0);
    const DropFunction drop{c, proc};
    // n is input, t is output text, and k is output integer.
    SetText("{call " + proc + "(:n, :t, :k)}");
    q.ParamByName("t")->SetDataType(ftString);
    q.ParamByName("t")->SetParamType(ptOutput);
    q.ParamByName("k")->SetDataType(ftInteger);
    q.ParamByName("k")->SetParamType(ptOutput);
    // Within the buffer, up to its last byte: the whole value.
    for (const int n : {0, 1, 255}) {
        // An unsized text parameter gets a 256-byte buffer (see BufferSizes), so 255 characters
        // plus the terminator still fit.
        q.ParamByName("n")->SetAsInteger(n);
        q.ExecSQL();
        EXPECT_EQ(q.ParamByName("t")->AsString(), std::string(static_cast<std::size_t>(n), 'x'));
    }
    // Longer: the call says so, and no cut text stands as the value.
    q.ParamByName("n")->SetAsInteger(303);
    try {
        // 303 characters do not fit. The error message must contain the length, 303, and the
        // parameter's name, t.
        q.ExecSQL();
        ADD_FAILURE() << "a value of " << q.ParamByName("t")->AsString().size() << " characters";
    } catch (const RIDIZOrurori& e) {
        EXPECT_NE(std::string(e.what()).find("303"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("t"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(q.ParamByName("t")->IsNull());
    EXPECT_EQ(q.ParamByName("k")->AsInteger(), 303) << "the other outputs are read";
    // A buffer as large as the value the caller gave: the whole value.
    q.ParamByName("t")->SetAsString(std::string(400, ' '));
    q.ParamByName("t")->SetParamType(ptInputOutput);
    q.ExecSQL();
    EXPECT_EQ(q.ParamByName("t")->AsString(), std::string(303, 'x'));
}

TEST_P(QueryParams, TheReturnValueOfAFunctionIsReadAfterTheCall)
{
    ZIRA_REQUIRE(Database() == TestDatabase::Postgres, "no functions with return values here");
    // psqlODBC lists a function's return value without a name; the call text must still name it,
    // with a name no parameter of the function has.
    const std::string suffix = std::to_string(getpid());
    // The second function already has a parameter called result, so its return value is looked up
    // as Result1. Expected values: 2·21 = 42 and 2·100 = 200; 5 - 7 = -2 and 100 - 7 = 93.
    const struct
    {
        std::string function, params, body, result;
        std::vector<std::pair<std::string, int>> inputs;
        int expected;
        int expectedForN100;
    } cases[] = {
        {"zira_twice" + suffix, "n integer", "SELECT 2 * n", "Result", {{"n", 21}}, 42, 200},
        {"zira_less" + suffix,
         "n integer, result integer",
         "SELECT n - result",
         "Result1",
         {{"n", 5}, {"result", 7}},
         -2,
         93},
    };
    for (const auto& fn : cases) {
        SCOPED_TRACE(fn.function);
        ASSERT_EQ(ExecSql(c, "CREATE FUNCTION " + fn.function + "(" + fn.params + ") RETURNS integer AS $$ " +
                                 fn.body + " $$ LANGUAGE sql"),
                  0);
        const DropFunction drop{c, fn.function};
        q.SetStoredProcName(fn.function);
        // One parameter per input, plus one for the return value.
        ASSERT_EQ(q.ParamCount(), static_cast<int>(fn.inputs.size()) + 1);
        // The pointer is kept across both calls, so the second result is read from the same bound
        // buffer.
        TParam* result = q.ParamByName(fn.result);
        EXPECT_EQ(result->ParamType(), ptResult);
        EXPECT_EQ(result->DataType(), ftInteger);
        for (const auto& [name, value] : fn.inputs) {
            EXPECT_EQ(q.ParamByName(name)->ParamType(), ptInput) << name;
            q.ParamByName(name)->SetAsInteger(value);
        }
        q.ExecSQL();
        EXPECT_EQ(result->AsInteger(), fn.expected);
        // Again with another input: the bound result buffer takes the new value.
        q.ParamByName("n")->SetAsInteger(100);
        q.ExecSQL();
        EXPECT_EQ(result->AsInteger(), fn.expectedForN100);
        // Closed before the guard drops the function at the end of the iteration.
        q.Close();
    }
}

TEST_P(QueryParams, ValuesReachTheDatabaseWhole)
{
    ZIRA_REQUIRE(Writable(), "mdbtools opens Access files read-only and has no parameter markers");
    const std::string t = NewTable("(id INTEGER, s VARCHAR(2000), n INTEGER, f BOOLEAN, x VARCHAR(40))");
    SetText("INSERT INTO " + t + " (id, s, n, f, x) VALUES (:id, :s, :n, :f, :x)");
    // 1500 characters is well past the 256-byte default buffer.
    const std::string longText(1500, 'q');
    const struct
    {
        int id;
        std::string s;
        bool f;
    } rows[] = {{1, longText, true}, {2, "short", false}, {3, longText + "z", true}};
    for (const auto& row : rows) {
        q.ParamByName("id")->SetAsInteger(row.id);
        q.ParamByName("s")->SetAsString(row.s);
        // An AutoInc's native data is a 32-bit integer; it is bound as text and must travel as digits.
        q.ParamByName("n")->SetDataType(ftAutoInc);
        q.ParamByName("n")->SetValue(Variant(std::int32_t{40 + row.id}));
        q.ParamByName("f")->SetAsBoolean(row.f);
        q.ParamByName("x")->Clear();
        q.ExecSQL();
    }
    for (const auto& row : rows) {
        const std::string where = " FROM " + t + " WHERE id = " + std::to_string(row.id);
        EXPECT_EQ(QueryLong(c, "SELECT LENGTH(s)" + where), static_cast<long>(row.s.size())) << row.id;
        // SUBSTR counts from 1: starting at size - 4 and taking 5 characters gives the last five.
        // For 1501 that is characters 1497 to 1501.
        EXPECT_EQ(QueryText(c, "SELECT SUBSTR(s, " + std::to_string(row.s.size() - 4) + ", 5)" + where),
                  row.s.substr(row.s.size() - 5))
            << row.id;
        EXPECT_EQ(QueryLong(c, "SELECT n" + where), 40 + row.id) << row.id;
        EXPECT_EQ(QueryLong(c, "SELECT COUNT(*)" + where + " AND x IS NULL"), 1) << row.id;
        EXPECT_EQ(QueryLong(c, "SELECT COUNT(*)" + where + (row.f ? " AND f" : " AND NOT f")), 1) << row.id;
    }
}

TEST_P(QueryParams, AParameterWhoseTypeChangesIsBoundAgain)
{
    ZIRA_REQUIRE(Writable(), "mdbtools has no parameter markers");
    const std::string t = NewTable("(id INTEGER, v VARCHAR(400))");
    SetText("INSERT INTO " + t + " (id, v) VALUES (:id, :v)");
    q.ParamByName("id")->SetAsInteger(1);
    q.ParamByName("v")->SetAsString("text");
    q.ExecSQL();
    q.ParamByName("id")->SetAsInteger(2);
    // v is bound as text, then as a float, then as 300 characters of text, so each ExecSQL must
    // bind again. The float comes back from a VARCHAR as text, which stod turns into 2.5.
    q.ParamByName("v")->SetAsFloat(2.5);
    q.ExecSQL();
    q.ParamByName("id")->SetAsInteger(3);
    q.ParamByName("v")->SetAsString(std::string(300, 'w'));
    q.ExecSQL();
    EXPECT_EQ(QueryText(c, "SELECT v FROM " + t + " WHERE id = 1"), "text");
    EXPECT_EQ(std::stod(QueryText(c, "SELECT v FROM " + t + " WHERE id = 2")), 2.5);
    EXPECT_EQ(QueryLong(c, "SELECT LENGTH(v) FROM " + t + " WHERE id = 3"), 300);
}

TEST_P(QueryParams, MidnightAndTheDateZeroAreSentAsThemselves)
{
    ZIRA_REQUIRE(Writable(), "mdbtools opens Access files read-only and has no parameter markers");
    const std::string t = NewTable("(id INTEGER, d DATE, tm TIME, ts TIMESTAMP)");
    SetText("INSERT INTO " + t + " (id, d, tm, ts) VALUES (:id, :d, :tm, :ts)");
    // A date plus a time gives the timestamp. Row 2 uses 0 for both: day zero, 1899-12-30, at
    // midnight.
    const double day = EncodeDate(2024, 2, 29);
    const double ten = EncodeTime(10, 0, 0, 0);
    // The second row follows a row of other values through the same bound buffers.
    const struct
    {
        int id;
        double date, time;
        const char *d, *tm, *ts;
    } rows[] = {{1, day, ten, "2024-02-29", "10:00:00", "2024-02-29 10:00:00"},
                {2, 0, 0, "1899-12-30", "00:00:00", "1899-12-30 00:00:00"}};
    for (const auto& row : rows) {
        q.ParamByName("id")->SetAsInteger(row.id);
        q.ParamByName("d")->SetAsDate(row.date);
        q.ParamByName("tm")->SetAsTime(row.time);
        q.ParamByName("ts")->SetAsDateTime(row.date + row.time);
        q.ExecSQL();
    }
    for (const auto& row : rows) {
        const std::string where = " FROM " + t + " WHERE id = " + std::to_string(row.id);
        EXPECT_EQ(QueryText(c, "SELECT d" + where), row.d) << row.id;
        EXPECT_EQ(QueryText(c, "SELECT tm" + where), row.tm) << row.id;
        // Only the first 19 characters, "yyyy-mm-dd hh:mm:ss", are compared, so any fraction the
        // driver adds is ignored.
        EXPECT_EQ(QueryText(c, "SELECT ts" + where).substr(0, 19), row.ts) << row.id;
    }
}

ZIRA_ON_EACH_DATABASE(QueryParams);

TEST(OEParams, BufferSizes)
{
    TOEParams params;
    // Definitions: s10 is text of size 10, b8 is bytes of size 8, and other is an integer of size
    // 10.
    params.CreateOEDef("s10", false, ftString, 0, 10);
    params.CreateOEDef("b8", false, ftBytes, 0, 8);
    params.CreateOEDef("other", false, ftInteger, 0, 10);
    // A text definition of size 10 gives 11 bytes, and the lookup ignores case (S10). other is
    // defined as an integer, so for text it gets the default 256. Bytes take their size exactly
    // (8). Blobs and memos get 0.
    const struct
    {
        const char* name;
        TFieldType type;
        std::size_t size;
    } cases[] = {
        {"x", ftString, 256},  {"S10", ftString, 11}, {"other", ftString, 256}, {"x", ftBytes, 256},
        {"b8", ftBytes, 8},    {"x", ftBlob, 0},      {"x", ftMemo, 0},         {"x", ftUnknown, 4},
        {"x", ftInteger, 4},   {"x", ftSmallint, 2},  {"x", ftBoolean, 1},      {"x", ftFloat, 8},
        {"x", ftLargeint, 8},  {"x", ftDate, 6},      {"x", ftTime, 6},         {"x", ftDateTime, 16},
        {"x", ftAutoInc, 256}, // bound as text
    };
    for (const auto& c : cases)
        EXPECT_EQ(params.OEParamSize(c.name, c.type), c.size) << c.name << " " << FieldTypeName(c.type);

    // Created from the definition, the buffer is 11 bytes. An explicit size of 1001 is used as
    // given.
    EXPECT_EQ(params.CreateOEParam("s10", ftString).Buffer.size(), 11u);
    EXPECT_EQ(params.CreateOEParam("long", ftString, 1001).Buffer.size(), 1001u) << "sized to the value";
    EXPECT_NE(params.CreateOEParam("m", ftMemo).Stream, nullptr);
    // The name is found despite spaces and case. long is the second buffer created, after s10.
    EXPECT_EQ(params.OEParam(" LONG ")->Index, 1);
    // Freeing s10's buffer keeps its definition, so the size is still 10 until RemoveOEDef.
    params.FreeOEParam(0);
    EXPECT_EQ(params.OEParam("s10"), nullptr);
    EXPECT_EQ(params.GetDefSize("S10"), 10);
    params.RemoveOEDef("s10");
    EXPECT_EQ(params.GetDefSize("s10"), 0);
    EXPECT_EQ(params.GetDefDataType("b8"), ftBytes);
}

TEST(OEParams, BuffersFollowTheParameters)
{
    TOEParams params;
    int unbinds = 0;
    // Counts calls to the unbind callback, which CreateOEParams makes when buffers must change.
    const auto unbind = [&] { ++unbinds; };
    params.CreateParam(ftString, "a", ptInput)->SetAsString("x");
    params.CreateParam(ftInteger, "b", ptInput)->SetAsInteger(4);
    params.CreateOEParams(unbind);
    ASSERT_EQ(params.OEParamCount(), 2);
    EXPECT_GT(unbinds, 0);

    unbinds = 0;
    params.CreateOEParams(unbind);
    EXPECT_EQ(unbinds, 0) << "nothing changed: the bound buffers stay";

    params.ParamByName("a")->SetAsString(std::string(600, 'y'));
    // 600 characters need a buffer of at least 601 bytes, one more than the length, as with s10's
    // 11.
    params.CreateOEParams(unbind);
    EXPECT_GT(unbinds, 0) << "a longer value needs a larger buffer";
    EXPECT_GE(params.OEParam("a")->Buffer.size(), 601u);

    unbinds = 0;
    params.ParamByName("b")->SetAsFloat(1.5);
    params.RemoveParam(params.ParamByName("a"));
    // b is now a float and a is gone, so one buffer remains, typed ftFloat.
    params.CreateOEParams(unbind);
    EXPECT_GT(unbinds, 0);
    ASSERT_EQ(params.OEParamCount(), 1);
    EXPECT_EQ(params.OEParam(0)->DataType, ftFloat);

    // WriteOEParamsData copies the value into the buffer; its eight bytes read back as 1.5.
    params.WriteOEParamsData(unbind);
    double value = 0;
    std::memcpy(&value, params.OEParam("b")->Buffer.data(), sizeof value);
    EXPECT_EQ(value, 1.5);

    params.CreateParam(ftBoolean, "t", ptInput)->SetAsBoolean(true);
    params.CreateOEParams(unbind);
    params.WriteOEParamsData(unbind);
    // A boolean takes a one-byte buffer holding 1 for true.
    ASSERT_EQ(params.OEParam("t")->Buffer.size(), 1u);
    EXPECT_EQ(params.OEParam("t")->Buffer[0], 1);
}

} // namespace
