#pragma once
// Small assembly programs for runs through the Loader, shared by the suites of every layer.

namespace corvida::testing {

// Both entry functions return at once: seven records run.
constexpr const char* kStubProgram = ".text\n"
                                     "__initialize__:\n"
                                     "j $31\n"
                                     "main:\n"
                                     "j $31\n";

// Prints "hi" and returns 7.
constexpr const char* kHelloProgram = ".text\n"
                                      "__initialize__:\n"
                                      "j $31\n"
                                      "main:\n"
                                      "la $8,-1\n"
                                      "la $9,104\n"
                                      "sb $9,0($8)\n"
                                      "la $9,105\n"
                                      "sb $9,0($8)\n"
                                      "la $2,7\n"
                                      "j $31\n";

// kHelloProgram that also counts its runs in a register it never resets: no two runs start
// from alike registers, so none can share another's run.
constexpr const char* kHelloCountingRuns = ".text\n"
                                           "__initialize__:\n"
                                           "j $31\n"
                                           "main:\n"
                                           "addu $20,$20,1\n"
                                           "la $8,-1\n"
                                           "la $9,104\n"
                                           "sb $9,0($8)\n"
                                           "la $9,105\n"
                                           "sb $9,0($8)\n"
                                           "la $2,7\n"
                                           "j $31\n";

// Never returns.
constexpr const char* kEndlessProgram = ".text\n"
                                        "__initialize__:\n"
                                        "j $31\n"
                                        "main:\n"
                                        "L.1:\n"
                                        "b L.1\n";

// Jumps past the end of the code segment.
constexpr const char* kRunawayProgram = ".text\n"
                                        "__initialize__:\n"
                                        "j $31\n"
                                        "main:\n"
                                        "la $8,40000\n"
                                        "j $8\n";

} // namespace corvida::testing
