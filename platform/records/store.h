#pragma once
// Record files. Every directory that holds data files has one store, "pastrel.db"; a file's disk
// name picks the directory (its store) and the table. Database, Table, Cursor, Transaction and
// ReadTransaction are the only way in: SQL, the driver's handles and its result codes stay inside
// this folder, so that another driver (a server, for yards with several machines on one data
// set) can take SQLite's place behind them. Values always travel as bound parameters.
// This header gathers them (database.h, table.h, cursor.h) for the many that use all three.

#include "platform/records/compare_no_case.h"
#include "platform/records/cursor.h"
#include "platform/records/database.h"
#include "platform/records/table.h"
