#pragma once
// A job that runs its work on a thread of its own and can be stopped from another thread. An
// interactive front end asks for a low priority, so that it stays responsive; a batch one keeps
// the normal priority, so that its work is not starved on a busy machine. Start, Stop and IsRunning
// are called from one controlling thread (the interface); Run runs on the job's thread.

#include <atomic>
#include <thread>

namespace corvida {

class WorkerThread {
  public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    // Stops the job and waits for its thread. A derived class must call StopAndWait in its own
    // destructor, before the members that Run uses are gone.
    virtual ~WorkerThread();

    // Starts Run on a new thread unless the job is running. Returns whether it runs afterwards
    // (false also when no thread could be created).
    bool Start();
    // Asks the work to end at once; does not wait. Nothing happens when the job is idle.
    void Stop();
    // True from an accepted Start until Run has returned.
    bool IsRunning() const { return running_.load(); }
    // Whether the next Start runs the work ten nice steps below the caller (default: no).
    void setLowPriority(bool low) { lowPriority_ = low; }

  protected:
    // The job's work. It polls the stop flag (relaxed) before each unit of work and hands it to
    // every simulator run, which polls it after every executed record.
    virtual void Run() = 0;
    const std::atomic<bool>& stopFlag() const { return stop_; }
    bool stopRequested() const { return stop_.load(std::memory_order_relaxed); }

    void StopAndWait();

  private:
    void threadMain();

    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    bool lowPriority_ = false;
    std::thread thread_;
};

} // namespace corvida
