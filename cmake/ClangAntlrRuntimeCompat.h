// Force-included first in clang builds (see CMakeLists.txt).
//
// The packaged ANTLR 4.9 runtime headers do not compile with clang: in
// misc/InterpreterDataReader.h, InterpreterData's inline default constructor
// default-initialises a dfa::Vocabulary, whose own default constructor clang
// deletes (it leaves const std::vector members uninitialised; GCC accepts
// it). Nothing here uses InterpreterData. The header is included once, ahead
// of antlr4-runtime.h, with that member given an explicit initialiser; its
// #pragma once then keeps antlr4-runtime.h from including it again. The
// layout of the struct does not change.
#pragma once

#ifdef __cplusplus
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdefaulted-function-deleted"
#include "antlr4-common.h"
#include "Vocabulary.h"
#include "atn/ATN.h"

#define vocabulary vocabulary{std::vector<std::string>{}, std::vector<std::string>{}}
#include "misc/InterpreterDataReader.h"
#undef vocabulary
#pragma clang diagnostic pop
#endif
