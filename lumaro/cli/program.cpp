// SPDX-License-Identifier: MIT
#include "program.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "reports.h"

namespace lumaro {

namespace {

// Copies of what the program registered, as far as each struct's size
// reaches: a program built against an older header has shorter ones, and
// what they lack stays null.
lumaro_program_identity registered_identity;
const lumaro_program_identity* identity = nullptr;
lumaro_advice registered_advice_copy;
constexpr lumaro_advice kNoAdvice = {sizeof(lumaro_advice), nullptr, nullptr, nullptr};
const lumaro_advice* registered_advice = &kNoAdvice;

template <typename Struct>
const Struct* take(const Struct* given, Struct& copy) {
  if (given == nullptr || given->size < sizeof given->size) return nullptr;
  copy = Struct{};
  std::memcpy(&copy, given, std::min(given->size, sizeof copy));
  return &copy;
}

// The name as shown: quoted, a name of kMaxProgramName bytes may take 4
// bytes ($'\ooo') and its quotes for each.
char shown_name[8 * kMaxProgramName + 8];  // empty until pgm_init sees argv[0]

}  // namespace

const char* identity_text(const char* lumaro_program_identity::*field) {
  const char* const text = identity != nullptr ? identity->*field : nullptr;
  return text != nullptr ? text : "";
}

int max_operands() { return identity != nullptr ? identity->max_operands : -1; }

const lumaro_advice& advice() { return *registered_advice; }

const char* program_name() {
  if (shown_name[0] != '\0') return shown_name;
  // The library's own name serves a program that registered none.
  const char* const name = identity_text(&lumaro_program_identity::name);
  return *name != '\0' ? name : "lumaro";
}

void set_program_name(const char* argv0) {
  if (argv0 == nullptr) return;
  const char* base = argv0;
  for (const char* p = argv0; *p != '\0'; ++p) {
#ifdef _WIN32
    if (*p == '\\' || *p == ':') base = p + 1;
#endif
    if (*p == '/') base = p + 1;
  }
  size_t length = std::strlen(base);
#ifdef _WIN32
  // "grayface", not "grayface.exe", as on other systems.
  if (length > 4 && _stricmp(base + length - 4, ".exe") == 0) length -= 4;
#endif
  const std::string_view name(base, std::min(length, kMaxProgramName));
  // Quoted as reports quote names; one with nothing to escape shows without
  // its quotes, as names of programs do.
  Report quoted(false);
  quoted.quoted(name);
  std::string_view shown = quoted.view();
  if (shown.size() == name.size() + 2 && shown.substr(1, name.size()) == name) shown = name;
  const size_t size = std::min(shown.size(), sizeof shown_name - 1);
  std::memcpy(shown_name, shown.data(), size);
  shown_name[size] = '\0';
}

}  // namespace lumaro

void lumaro_set_program(const lumaro_program_identity* identity, const lumaro_advice* advice) {
  lumaro::identity = lumaro::take(identity, lumaro::registered_identity);
  const lumaro_advice* const taken = lumaro::take(advice, lumaro::registered_advice_copy);
  lumaro::registered_advice = taken != nullptr ? taken : &lumaro::kNoAdvice;
}
