#pragma once
// The archive's tables and their version, in one place (schema.cpp), with what a program does
// with a database file that is not of this version.
#include <sqlite3.h>

#include <string>

namespace kelvra::archive {

// Written in the file's header (PRAGMA application_id): "KLVA". A file that carries any other
// is no archive of ours.
inline constexpr int archive_application_id = 0x4B4C5641;

// The version of the tables below (PRAGMA user_version). A file of a newer version is refused
// with a message and left as it is; so is one of an older version, none of which exists yet.
inline constexpr int archive_schema_version = 1;

// Makes the tables in a new, empty database, in one transaction. Throws archive_error.
void create_schema(sqlite3* db);

// Throws archive_error, naming path, unless the database is an archive of this version. Reads
// the header only; writes nothing.
void check_schema(sqlite3* db, const std::string& path);

}  // namespace kelvra::archive
