#include "server/ScoreStore.h"

#include "server/SqliteDatabase.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <limits>
#include <mutex>
#include <thread>

namespace {

// Jobs handed from the callers to the store's threads.
template <class TJob>
class TJobQueue {
public:
    // The job back, for the caller to answer, once the queue is closed.
    std::optional<TJob> Push(TJob job)
    {
        {
            const std::lock_guard lock(FMutex);
            if (FClosed)
                return job;
            FJobs.push_back(std::move(job));
        }
        FWake.notify_one();
        return std::nullopt;
    }

    // Up to `most` jobs, waiting for the first; none once closed and empty.
    std::vector<TJob> Take(std::size_t most)
    {
        std::unique_lock lock(FMutex);
        FWake.wait(lock, [this] { return FClosed || !FJobs.empty(); });
        const auto end = FJobs.begin() + static_cast<std::ptrdiff_t>(std::min(most, FJobs.size()));
        std::vector<TJob> jobs(std::make_move_iterator(FJobs.begin()), std::make_move_iterator(end));
        FJobs.erase(FJobs.begin(), end);
        return jobs;
    }

    // Takes no more; what is queued is still taken.
    void Close()
    {
        {
            const std::lock_guard lock(FMutex);
            FClosed = true;
        }
        FWake.notify_all();
    }

    bool Closed()
    {
        const std::lock_guard lock(FMutex);
        return FClosed;
    }

private:
    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<TJob> FJobs;
    bool FClosed = false;
};

struct TUpload {
    TScoreRow Row;
    std::function<void(TUploadResult)> Done;
    std::chrono::steady_clock::time_point Queued;
};

struct TPageJob {
    TPageRead Read;
    std::function<void(std::optional<TPageLists>)> Done;
};

// A SQLite file takes one writer at a time. On PostgreSQL one writer's rows
// are inserted while the other's commit waits for the disk; a row of one
// waits for the other's commit of the same game.
int WritersOf(TDatabaseAddress::TKind kind)
{
    return kind == TDatabaseAddress::SQLite ? 1 : 2;
}

}

class TScoreStore::TImpl {
public:
    TImpl(const TDatabaseAddress& address, TSettings settings);
    void Close();

    TJobQueue<TUpload> Uploads;
    TJobQueue<TPageJob> Pages;

private:
    void Write(TDatabase& database);
    void AnswerLate(std::vector<TUpload>& batch);
    void Commit(TDatabase& database, std::vector<TUpload> batch);
    void Read(TDatabase& database);
    std::optional<TPageLists> Page(TDatabase& database, const TPageJob& job);
    void Log(const TStoreError& error);

    TSettings FSettings;
    // A SQLite file's, taken before its first connection and given up after the last.
    std::unique_ptr<TSqliteClaim> FClaim;
    std::vector<std::unique_ptr<TDatabase>> FWriters;
    std::vector<std::unique_ptr<TDatabase>> FReaders;
    std::vector<std::thread> FThreads;
    std::mutex FClosing;
};

TScoreStore::TImpl::TImpl(const TDatabaseAddress& address, TSettings settings)
    : FSettings(std::move(settings)),
      FClaim(address.Kind == TDatabaseAddress::SQLite ? std::make_unique<TSqliteClaim>(address.File) : nullptr)
{
    for (int i = 0; i < WritersOf(address.Kind); ++i)
        FWriters.push_back(OpenDatabase(address));
    // Pages need a reader to be answered at all.
    for (int i = 0; i < std::max(1, FSettings.Readers); ++i)
        FReaders.push_back(OpenDatabase(address));
    try {
        for (const std::unique_ptr<TDatabase>& writer : FWriters)
            FThreads.emplace_back([this, &database = *writer] { Write(database); });
        for (const std::unique_ptr<TDatabase>& reader : FReaders)
            FThreads.emplace_back([this, &database = *reader] { Read(database); });
    } catch (...) {
        Close();
        throw;
    }
}

void TScoreStore::TImpl::Close()
{
    const std::lock_guard lock(FClosing);
    Uploads.Close();
    Pages.Close();
    for (std::thread& thread : FThreads)
        thread.join();
    FThreads.clear();
    // The last connection to a SQLite file folds its log in and removes it.
    FReaders.clear();
    FWriters.clear();
    FClaim.reset();
}

void TScoreStore::TImpl::Write(TDatabase& database)
{
    while (true) {
        std::vector<TUpload> batch = Uploads.Take(std::numeric_limits<std::size_t>::max());
        if (batch.empty())
            return;
        AnswerLate(batch);
        if (!batch.empty())
            Commit(database, std::move(batch));
    }
}

// Those queued longer than the commit time-out are answered Failed, not
// stored, and taken out of the batch: their answer is overdue.
void TScoreStore::TImpl::AnswerLate(std::vector<TUpload>& batch)
{
    const auto now = std::chrono::steady_clock::now();
    const auto late = std::stable_partition(batch.begin(), batch.end(), [&](const TUpload& upload) {
        return now - upload.Queued <= FSettings.CommitTimeout;
    });
    for (auto upload = late; upload != batch.end(); ++upload)
        upload->Done(TUploadResult::Failed);
    batch.erase(late, batch.end());
}

void TScoreStore::TImpl::Commit(TDatabase& database, std::vector<TUpload> batch)
{
    std::vector<TScoreRow> rows;
    rows.reserve(batch.size());
    for (TUpload& upload : batch)
        rows.push_back(std::move(upload.Row));
    std::vector<TAdded> added;
    try {
        added = database.AddAll(rows);
    } catch (const TStoreError& error) {
        Log(error);
        for (TUpload& upload : batch)
            upload.Done(TUploadResult::Failed);
        return;
    }
    for (std::size_t i = 0; i < batch.size(); ++i)
        batch[i].Done(added[i] == TAdded::Stored ? TUploadResult::Stored : TUploadResult::AlreadyStored);
}

void TScoreStore::TImpl::Read(TDatabase& database)
{
    while (true) {
        std::vector<TPageJob> taken = Pages.Take(1);
        if (taken.empty())
            return;
        // Once closed, what is still queued is answered Failed.
        taken.front().Done(Pages.Closed() ? std::nullopt : Page(database, taken.front()));
    }
}

std::optional<TPageLists> TScoreStore::TImpl::Page(TDatabase& database, const TPageJob& job)
{
    try {
        return job.Read(database);
    } catch (const TStoreError& error) {
        Log(error);
        return std::nullopt;
    }
}

void TScoreStore::TImpl::Log(const TStoreError& error)
{
    if (FSettings.Log)
        FSettings.Log(std::string("database error: ") + error.what());
}

TScoreStore::TScoreStore(const TDatabaseAddress& address, TSettings settings)
    : FImpl(std::make_unique<TImpl>(address, std::move(settings)))
{
}

TScoreStore::~TScoreStore()
{
    Close();
}

void TScoreStore::Add(TScoreRow row, std::function<void(TUploadResult)> done)
{
    if (std::optional<TUpload> refused =
            FImpl->Uploads.Push({std::move(row), std::move(done), std::chrono::steady_clock::now()}))
        refused->Done(TUploadResult::Failed);
}

void TScoreStore::Read(TPageRead read, std::function<void(std::optional<TPageLists>)> done)
{
    if (std::optional<TPageJob> refused = FImpl->Pages.Push({std::move(read), std::move(done)}))
        refused->Done(std::nullopt);
}

void TScoreStore::Close()
{
    FImpl->Close();
}
