#include "cbmfile/listing_forms.h"

#include "basiclist/char_name_table.h"
#include "basiclist/keyword_table.h"
#include "basiclist/program_decoder.h"
#include "common/ascii_case.h"

namespace cbmfile {

namespace {

// Names in braces are compared without regard to case; single characters
// (a lower-case letter is not a capital one) exactly.
bool sameForm(std::string_view a, std::string_view b) {
  if (a.size() > 1 && a.front() == '{') return common::equalsIgnoreCase(a, b);
  return a == b;
}

}  // namespace

std::optional<uint8_t> codeOfName(std::string_view text) {
  std::optional<uint8_t> only;
  std::optional<uint8_t> typed;
  int count = 0;
  for (const pembrix::CharNameRow& row : pembrix::charNameTable) {
    if (!sameForm(text, row.text)) continue;
    ++count;
    only = row.code;
    if (typedInQuotes(row.code) && !typed) typed = row.code;
  }
  if (count > 1) return typed;
  return only;
}

std::vector<SharedName> sharedNames() {
  std::vector<SharedName> shared;
  for (const pembrix::CharNameRow& row : pembrix::charNameTable) {
    bool seen = false;
    for (const SharedName& name : shared) seen = seen || name.text == row.text;
    if (seen) continue;
    SharedName name{row.text, {}};
    for (const pembrix::CharNameRow& other : pembrix::charNameTable) {
      if (other.text == row.text) name.codes.push_back(other.code);
    }
    if (name.codes.size() > 1) shared.push_back(std::move(name));
  }
  return shared;
}

OutsideForms::OutsideForms() {
  // A byte at the start of a line is written without any blank in front; a
  // keyword is left to the keyword table, whose order the matching follows.
  for (unsigned b = 1; b < 256; ++b) {
    if (b >= pembrix::FIRST_KEYWORD_TOKEN && b <= pembrix::LAST_KEYWORD_TOKEN) continue;
    forms_.push_back(Form{pembrix::decodeLineText(std::string(1, char(b))), uint8_t(b)});
  }
}

std::optional<uint8_t> OutsideForms::byteOf(std::string_view form) const {
  for (const Form& f : forms_) {
    if (f.text == form) return f.byte;
  }
  return std::nullopt;
}

}  // namespace cbmfile
