/*
 * Implements a field's reads and writes on top of the dataset. Typed getters go through
 * ReadNative, or through the faster ReadText and ReadFixed. These fetch native bytes with GetData
 * and decode them with NativeToVariant. Setters go through WriteNative, which encodes with
 * VariantToNative and passes the bytes to SetData after CheckWritable. Blob and memo types skip
 * the byte buffer and use the dataset's blob streams. While Validate runs, GetData answers from
 * validateBuffer_ instead of the dataset, so an OnValidate handler sees the pending value through
 * the ordinary getters.
 */
#include "platform/db/Field.h"

#include "platform/core/MemoryStream.h"
#include "platform/db/DataSet.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/NativeData.h"
#include "platform/db/TempState.h"

#include <cstring>
#include <vector>

TField::TField(std::string fieldName, TFieldType dataType, int size, TFieldKind kind)
    : fieldName_(std::move(fieldName)), dataType_(dataType), size_(size), kind_(kind)
{
    // Only ftString is widened; an ftFixedChar declared with size 0 keeps 0.
    if (dataType_ == ftString && size_ == 0)
        size_ = 20; // the class library's default string width
}

void TField::SetSize(int size)
{
    // Size feeds DataSize, so an attached dataset must pass CheckInactive first; a field with no
    // dataset can be resized at any time.
    if (dataSet_ != nullptr)
        dataSet_->CheckInactive();
    size_ = size;
}

bool TField::IsBlob() const
{
    return IsBlobType(dataType_);
}

bool TField::CanModify() const
{
    // Calculated and lookup fields need only a dataset and no read-only flag; a data field also
    // needs the dataset's own CanModify.
    return !readOnly_ && dataSet_ != nullptr && (kind_ != fkData || dataSet_->CanModify());
}

bool TField::GetData(void* buffer) const
{
    // While validating, a null validateBuffer_ stands for a null pending value; otherwise DataSize
    // bytes are copied, or only presence is reported when buffer is null.
    if (validating_) {
        if (validateBuffer_ == nullptr)
            return false;
        if (buffer != nullptr)
            std::memcpy(buffer, validateBuffer_, static_cast<size_t>(DataSize()));
        return true;
    }
    if (dataSet_ == nullptr)
        DatabaseError("Field '" + fieldName_ + "' has no dataset");
    // The dataset's GetFieldData takes a non-const field, hence the cast.
    return dataSet_->GetFieldData(const_cast<TField*>(this), buffer);
}

void TField::SetData(const void* buffer)
{
    // CheckWritable runs first, so state and read-only checks happen before any data reaches the
    // dataset.
    CheckWritable();
    dataSet_->SetFieldData(this, buffer);
}

void TField::CheckWritable() const
{
    if (dataSet_ == nullptr)
        DatabaseError("Field '" + fieldName_ + "' has no dataset");
    const TDataSetState state = dataSet_->State();
    if (!IsWriteState(state))
        DatabaseError("Dataset not in edit or insert mode", dataSet_);
    // Only data fields get these extra checks, so calculated and lookup fields can be written
    // during dsCalcFields and even when read-only.
    if (kind_ == fkData) {
        if (state == dsCalcFields)
            DatabaseError("Dataset not in edit or insert mode", dataSet_);
        // A read-only data field may still be written in dsSetKey and dsFilter.
        if (readOnly_ && state != dsSetKey && state != dsFilter)
            DatabaseError("Field '" + fieldName_ + "' cannot be modified", dataSet_);
    }
}

void TField::ConvertError(const std::string& text, const char* what) const
{
    // For example ConvertError("abc", "integer") throws "'abc' is not a valid integer value".
    throw EConvertError("'" + text + "' is not a valid " + what + " value");
}

bool TField::ReadText(std::string& text) const
{
    // With a dataset and no validation in progress, the dataset supplies the text itself; the byte
    // decoding below runs only during validation or with no dataset, where GetData reports the
    // missing dataset.
    if (!validating_ && dataSet_ != nullptr)
        return dataSet_->GetFieldText(const_cast<TField*>(this), text);
    // The native form: Size bytes of text and a zero, the text ending at its first zero byte.
    text.assign(static_cast<size_t>(DataSize()), '\0');
    if (!GetData(text.data())) {
        text.clear();
        return false;
    }
    // strnlen stops at DataSize, so native data without a zero still gives a bounded string.
    text.resize(strnlen(text.data(), text.size()));
    return true;
}

template <typename T> bool TField::ReadFixed(T& value) const
{
    // Room for more than the native form: a field never gets more than DataSize bytes.
    std::uint8_t buf[16] = {};
    // The caller chooses T to match the type's native width (int32 for ftInteger, int16 for
    // ftSmallint, uint16 for ftWord, double for ftFloat), and only sizeof(T) bytes are copied out.
    static_assert(sizeof(T) <= sizeof buf);
    if (!GetData(buf))
        return false;
    std::memcpy(&value, buf, sizeof value);
    return true;
}

Variant TField::ReadNative() const
{
    // Blobs are checked first, then text through ReadText, and only the fixed-size forms reach the
    // byte buffer.
    if (IsBlob())
        return ReadBlob();
    if (dataType_ == ftString || dataType_ == ftFixedChar) {
        std::string text;
        if (!ReadText(text))
            return Variant::Null();
        return text;
    }
    const int n = DataSize();
    // A DataSize of 0 means the type has no native form that can be read here.
    if (n == 0)
        DatabaseError("Field '" + fieldName_ + "' of type " + FieldTypeName(dataType_) + " is not supported");
    // Most values fit a small buffer on the stack: browsing reads every field of every record.
    std::uint8_t small[64];
    std::vector<std::uint8_t> large;
    std::uint8_t* buf = small;
    // One spare zeroed byte follows the data. For example n = 63 needs 64 bytes and fits small,
    // while n = 64 needs 65 and goes to the heap vector.
    if (static_cast<size_t>(n) + 1 > sizeof small) {
        large.resize(static_cast<size_t>(n) + 1);
        buf = large.data();
    }
    // Zeroing means any bytes the dataset leaves unwritten read as zero, and the spare byte stays
    // a terminator.
    std::memset(buf, 0, static_cast<size_t>(n) + 1);
    if (!GetData(buf))
        return Variant::Null();
    return NativeToVariant(dataType_, size_, buf);
}

void TField::WriteNative(const Variant& value)
{
    // A cleared variant clears the field for every type; SetData still applies CheckWritable.
    if (value.IsClear()) {
        SetData(nullptr);
        return;
    }
    if (IsBlob()) {
        WriteBlob(value);
        return;
    }
    // Text with a dataset goes through SetFieldText. Without a dataset it falls through to the
    // byte path, where SetData's CheckWritable reports the missing dataset. The conversion to
    // string happens before the writability check.
    if ((dataType_ == ftString || dataType_ == ftFixedChar) && dataSet_ != nullptr) {
        const std::string text = value.AsString();
        CheckWritable();
        dataSet_->SetFieldText(this, text);
        return;
    }
    const int n = DataSize();
    if (n == 0)
        DatabaseError("Field '" + fieldName_ + "' of type " + FieldTypeName(dataType_) + " is not supported");
    // Zero-filled, so a string shorter than Size ends at its first zero, and the string's
    // terminator comes from here.
    std::vector<std::uint8_t> buf(static_cast<size_t>(n), 0);
    try {
        VariantToNative(dataType_, size_, value, buf.data());
    } catch (const ERangeError& e) {
        DatabaseError("Field '" + fieldName_ + "': " + e.Message(), dataSet_);
    }
    SetData(buf.data());
}

Variant TField::ReadBlob() const
{
    // A null blob reads as Null, not as empty bytes.
    if (!GetData(nullptr))
        return Variant::Null();
    TMemoryStream copy;
    SaveToStream(copy);
    std::vector<std::uint8_t> bytes(copy.Memory(), copy.Memory() + copy.Size());
    // The three memo types come back as text; every other blob type comes back as raw bytes.
    if (dataType_ == ftMemo || dataType_ == ftFmtMemo || dataType_ == ftOraClob)
        return std::string(bytes.begin(), bytes.end());
    return Variant::Bytes(std::move(bytes));
}

void TField::WriteBlob(const Variant& value)
{
    // The value is converted before the writability check, so a conversion failure is reported
    // first.
    const auto bytes = value.AsBytes();
    CheckWritable();
    auto stream = dataSet_->CreateBlobStream(this, bmWrite);
    if (!stream)
        DatabaseError("Field '" + fieldName_ + "' has no blob stream", dataSet_);
    // Written even when empty: an empty blob is a value, not null.
    stream->Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TField::LoadFromStream(TStream& stream)
{
    if (!IsBlob())
        DatabaseError("Field '" + fieldName_ + "' is not a blob field", dataSet_);
    TMemoryStream copy;
    // The source is read whole into memory and then written as one value through WriteBlob, which
    // does the writability check.
    copy.LoadFromStream(stream);
    WriteBlob(Variant::Bytes(std::vector<std::uint8_t>(copy.Memory(), copy.Memory() + copy.Size())));
}

void TField::SaveToStream(TStream& stream) const
{
    if (!IsBlob())
        DatabaseError("Field '" + fieldName_ + "' is not a blob field", dataSet_);
    if (dataSet_ == nullptr)
        DatabaseError("Field '" + fieldName_ + "' has no dataset");
    auto blob = dataSet_->CreateBlobStream(const_cast<TField*>(this), bmRead);
    // When no read stream is returned, the target stream is left untouched.
    if (blob)
        stream.CopyFrom(*blob, 0);
}

Variant TField::AsVariant() const
{
    return ReadNative();
}

void TField::SetAsVariant(const Variant& value)
{
    WriteNative(value);
}

std::string TField::AsString() const
{
    // A null text field gives "", since ReadText clears the text on null.
    if (dataType_ == ftString || dataType_ == ftFixedChar) {
        std::string text;
        ReadText(text);
        return text;
    }
    const Variant value = ReadNative();
    // A non-null ftTime value is formatted with VarTimeToText instead of the variant's general
    // text.
    if (dataType_ == ftTime && !value.IsNull())
        return VarTimeToText(value.AsDateTime());
    return value.AsString();
}

void TField::SetAsString(const std::string& value)
{
    // Text and byte types take the string as it is, so "" stays a value for them instead of
    // clearing the field.
    switch (dataType_) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
    case ftFmtMemo:
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
        WriteNative(value);
        return;
    default:
        break;
    }
    if (value.empty()) {
        SetData(nullptr);
        return;
    }
    // what only names the type in the conversion error; ftLargeint and every type not listed count
    // as "integer".
    const char* what = "integer";
    switch (dataType_) {
    case ftFloat:
    case ftCurrency:
        what = "floating point";
        break;
    case ftBoolean:
        what = "boolean";
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
        what = "date and time";
        break;
    default:
        break;
    }
    Variant v;
    try {
        const Variant text(value);
        switch (dataType_) {
        case ftFloat:
            v = text.AsFloat();
            break;
        case ftCurrency:
            v = Variant::Currency(text.AsCurrency());
            break;
        case ftBoolean:
            v = text.AsBoolean();
            break;
        case ftDate:
        case ftTime:
        case ftDateTime:
            v = Variant::Date(text.AsDateTime());
            break;
        // Integer-like types are parsed as 64-bit and range-checked later in VariantToNative. For
        // example "70000" for ftSmallint parses, then fails the range check, and WriteNative
        // reports it against the field.
        default:
            v = text.AsInt64();
            break;
        }
    } catch (const EVariantError&) {
        ConvertError(value, what);
    }
    WriteNative(v);
}

std::int32_t TField::AsInteger() const
{
    // These types read their native integer directly, and null gives 0; ftWord is read unsigned,
    // so 65535 stays 65535.
    switch (dataType_) {
    case ftInteger:
    case ftAutoInc: {
        std::int32_t n = 0;
        return ReadFixed(n) ? n : 0;
    }
    case ftSmallint: {
        std::int16_t n = 0;
        return ReadFixed(n) ? n : 0;
    }
    case ftWord: {
        std::uint16_t n = 0;
        return ReadFixed(n) ? n : 0;
    }
    default:
        break;
    }
    // Every other type, such as ftLargeint, ftFloat or text, converts through the variant.
    const Variant v = ReadNative();
    return v.IsNull() ? 0 : v.AsInteger();
}

void TField::SetAsInteger(std::int32_t value)
{
    WriteNative(value);
}

bool TField::AsBoolean() const
{
    const Variant v = ReadNative();
    return v.IsNull() ? false : v.AsBoolean();
}

void TField::SetAsBoolean(bool value)
{
    WriteNative(value);
}

double TField::AsFloat() const
{
    // Types whose native value is the number itself (a currency's variant is rounded first).
    switch (dataType_) {
    case ftFloat: {
        double d = 0;
        return ReadFixed(d) ? d : 0.0;
    }
    case ftInteger:
    case ftAutoInc:
    case ftSmallint:
    case ftWord:
        return AsInteger();
    default:
        break;
    }
    const Variant v = ReadNative();
    return v.IsNull() ? 0.0 : v.AsFloat();
}

void TField::SetAsFloat(double value)
{
    WriteNative(value);
}

double TField::AsCurrency() const
{
    const Variant v = ReadNative();
    return v.IsNull() ? 0.0 : v.AsCurrency();
}

void TField::SetAsCurrency(double value)
{
    WriteNative(Variant::Currency(value));
}

double TField::AsDateTime() const
{
    const Variant v = ReadNative();
    return v.IsNull() ? 0.0 : v.AsDateTime();
}

void TField::SetAsDateTime(double value)
{
    WriteNative(Variant::Date(value));
}

Variant TField::OldValue() const
{
    if (dataSet_ == nullptr)
        DatabaseError("Field '" + fieldName_ + "' has no dataset");
    // The read runs while guard holds the dataset in dsOldValue, so the dataset's GetFieldData
    // decides what that state yields.
    TempState guard(*dataSet_, dsOldValue);
    return ReadNative();
}

Variant TField::NewValue() const
{
    if (dataSet_ == nullptr)
        DatabaseError("Field '" + fieldName_ + "' has no dataset");
    TempState guard(*dataSet_, dsNewValue);
    return ReadNative();
}

void TField::SetNewValue(const Variant& value)
{
    if (dataSet_ == nullptr)
        DatabaseError("Field '" + fieldName_ + "' has no dataset");
    TempState guard(*dataSet_, dsNewValue);
    WriteNative(value);
}

void TField::Validate(const void* buffer)
{
    // With no handler the validation flags are never set.
    if (!onValidate_)
        return;
    // Reset's destructor clears the validation state even if the handler throws, so later reads go
    // back to the dataset.
    struct Reset
    {
        TField& f;
        ~Reset()
        {
            f.validating_ = false;
            f.validateBuffer_ = nullptr;
        }
    } reset{*this};
    validating_ = true;
    validateBuffer_ = buffer;
    onValidate_(this);
}

void TField::Change()
{
    if (onChange_)
        onChange_(this);
}
