#include "engine/run/listing_fields.h"

#include <cctype>

namespace engine::run {

using orbelin::text::Edit_Value;

std::string Listing_Formatted(std::string_view format, std::span<const Edit_Value> values) {
  // As the descriptors write it, unless a value would not fit or would run
  // into a digit before it: then the whole record blank-separated.  (A value
  // that fills its field after its minus sign keeps its columns.)
  bool widen = false;
  orbelin::text::Write_Options o;
  o.on_value = [&widen](std::size_t, const orbelin::text::Edit_Item& item, std::string_view text, bool) {
    const bool numeric = item.code == 'I' || item.code == 'F' || item.code == 'E' || item.code == 'G';
    if (numeric && !text.empty() &&
        (text.find_first_not_of('*') == std::string_view::npos || std::isdigit(static_cast<unsigned char>(text[0]))))
      widen = true;
  };
  std::string plain = orbelin::text::Write_Formatted(format, values, o);
  if (!widen) return plain;
  o.on_value = nullptr;
  o.blank_separated = true;
  return orbelin::text::Write_Formatted(format, values, o);
}
std::string Listing_Formatted(std::string_view format, std::initializer_list<Edit_Value> values) {
  return Listing_Formatted(format, std::span<const Edit_Value>(values.begin(), values.size()));
}

std::string Apart_Formatted(std::string_view format, std::span<const Edit_Value> values) {
  orbelin::text::Write_Options o;
  o.blank_separated = true;
  return orbelin::text::Write_Formatted(format, values, o);
}
std::string Apart_Formatted(std::string_view format, std::initializer_list<Edit_Value> values) {
  return Apart_Formatted(format, std::span<const Edit_Value>(values.begin(), values.size()));
}

namespace {

// One field as a record of its own after a digit: a blank before it when it
// would not fit or fills its field with a digit first.
std::string field_after_digit(const std::string& written, std::string_view descriptor, Edit_Value v) {
  const bool stars = written.find_first_not_of('*') == std::string::npos;
  if (!stars && !std::isdigit(static_cast<unsigned char>(written[0]))) return written;
  if (!stars) return " " + written;
  return Listing_Formatted("(" + std::string(descriptor) + ")", {v});
}

}  // namespace

std::string Field_F(double value, int width, int decimals) {
  return field_after_digit(orbelin::text::Write_F(value, width, decimals), "F" + std::to_string(width) + "." + std::to_string(decimals),
                           value);
}
std::string Field_G(double value, int width, int digits) {
  return field_after_digit(orbelin::text::Write_G(value, width, digits), "G" + std::to_string(width) + "." + std::to_string(digits),
                           value);
}
std::string Field_I(long long value, int width) {
  const std::string written = orbelin::text::Write_I(value, width);
  return written.find_first_not_of('*') == std::string::npos ? std::to_string(value) : written;
}

}  // namespace engine::run
