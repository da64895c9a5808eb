#include "program.h"

#include <cstring>

#include "lumaro.h"

namespace lumaro {

namespace {

// The library's own name serves a program that registered none.
constexpr Program kUnregistered = {"lumaro", "", "", "", "", "", "", -1, "", "", ""};
Program registered = kUnregistered;

const char* text(const char* given, const char* otherwise = "") {
  return given != nullptr ? given : otherwise;
}

// Never destroyed: the exit's report may name the program after static
// objects built later than its handler's registration are gone.
std::string*& name_storage() {
  static std::string* name = nullptr;
  return name;
}
bool named_by_argv0 = false;

}  // namespace

const Program& program() { return registered; }

const std::string& program_name() {
  std::string*& name = name_storage();
  if (name == nullptr) name = new std::string(registered.name);
  return *name;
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
  std::string name = base;
#ifdef _WIN32
  // "grayface", not "grayface.exe", as on other systems.
  const size_t stem = name.size() >= 4 ? name.size() - 4 : 0;
  if (stem > 0 && _stricmp(name.c_str() + stem, ".exe") == 0) name.resize(stem);
#endif
  if (!name.empty()) {
    program_name();
    *name_storage() = name;
    named_by_argv0 = true;
  }
}

}  // namespace lumaro

void lumaro_set_program(const lumaro_program_identity* identity) {
  if (identity == nullptr) {
    lumaro::registered = lumaro::kUnregistered;
    return;
  }
  lumaro::registered = lumaro::Program{
      lumaro::text(identity->name, lumaro::kUnregistered.name),
      lumaro::text(identity->version),
      lumaro::text(identity->synopsis),
      lumaro::text(identity->about),
      lumaro::text(identity->more),
      lumaro::text(identity->make_graymap),
      lumaro::text(identity->error_advice),
      identity->max_operands,
      lumaro::text(identity->many_operands),
      lumaro::text(identity->copyright),
      lumaro::text(identity->license),
  };
  std::string*& name = lumaro::name_storage();
  if (name != nullptr && !lumaro::named_by_argv0) *name = lumaro::registered.name;
}
