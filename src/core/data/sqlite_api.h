#pragma once

// SQLCipher's header only declares sqlite3_key when the codec is switched on.
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlcipher/sqlite3.h>
