#pragma once
// Standard output for a window program. On Windows the launcher has no
// console of its own (it starts from links and the Start menu), yet
// `--browser` prints its address first: to the handles it inherited (a
// pipe from a test or a script) or, failing those, to the console of the
// program that started it. Nothing to do elsewhere.
namespace skid {

void useInheritedOutput();

}  // namespace skid
