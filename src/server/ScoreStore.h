#pragma once

#include "server/Database.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What an upload came to in the store.
enum class TUploadResult { Stored, AlreadyStored, Failed };

// The lists of games one page shows, read together on one connection.
using TPageLists = std::vector<std::vector<TRankedRow>>;
using TPageRead = std::function<TPageLists(TDatabase&)>;

// The scores behind the network: nothing here blocks the caller. A writer
// thread (one for SQLite, two for PostgreSQL, each with its own connection)
// takes every upload queued, commits them in one durable transaction (group
// commit) and only then hands out their answers; reader threads on
// connections of their own answer the pages meanwhile. A failed
// database answers Failed and is tried again by the next call.
class TScoreStore {
public:
    struct TSettings {
        // One line a failure, without its line end.
        std::function<void(std::string_view)> Log;
        // An upload still queued after this is answered Failed, not stored.
        std::chrono::milliseconds CommitTimeout{5000};
        // Threads (each with its own connection) that read the pages.
        int Readers = 2;
    };

    // Opens the database (its schema created or upgraded) on every thread's
    // connection; raises TStoreError when it cannot, or when another store, of
    // this process or another, serves the SQLite file.
    TScoreStore(const TDatabaseAddress& address, TSettings settings);
    // Close().
    ~TScoreStore();
    TScoreStore(const TScoreStore&) = delete;
    TScoreStore& operator=(const TScoreStore&) = delete;

    // Queues the row; done runs on the writer thread once the transaction
    // holding it committed (or failed). It must not block.
    void Add(TScoreRow row, std::function<void(TUploadResult)> done);

    // Queues a page's reading (it may raise TStoreError); done runs on a
    // reader thread with its lists, or nothing when the database failed. It
    // must not block.
    void Read(TPageRead read, std::function<void(std::optional<TPageLists>)> done);

    // Commits what is queued, answers it, joins the threads and closes the
    // connections; every later call is answered Failed at once.
    void Close();

private:
    class TImpl;
    std::unique_ptr<TImpl> FImpl;
};
