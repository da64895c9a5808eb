// What a read of a graymap ends with: nothing wrong, or what is.
#ifndef LUMARO_READ_STATUS_H
#define LUMARO_READ_STATUS_H

#include <string>

namespace lumaro {

// A refused input that is a picture of a kind the reader does not take:
// its caller may say how to make a graymap of it.
enum class Foreign { no, other_kind, color };

struct ReadStatus {
  std::string error;  // what is wrong, without naming the input; empty when read
  Foreign foreign = Foreign::no;
  std::string warning;         // of an image read: what may be wrong, e.g. what follows it
  bool another_image = false;  // the warning is that another image follows
  bool ok() const { return error.empty(); }
};

}  // namespace lumaro

#endif
