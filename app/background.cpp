/*
 * Runs work off the UI thread and hands its outcome back to it. run_in_background starts one
 * thread per job, optionally holding the App's lock while it runs, and then posts
 * finish_background to the window, which joins that thread and calls done on the window's thread.
 * busy puts a WaitScreen over this: it pushes the box, turns any exception into text in a shared
 * string, and on completion retires the box and passes the outcome to fail, message or done. With
 * once_shown, the work waits until paint has drawn the box and posted its begin_work. progress
 * uses a ProgressScreen instead, whose slices progress_tick runs on the UI thread by timer.
 */
#include <exception>
#include <memory>

#include "app/app.h"
#include "app/popup_screens.h"

// Held by shared_ptr in both the thread and the posted finish call, so the job lives until both
// are done; thread tells finish_background which entry of threads to join.
struct BackgroundJob {
    std::function<void()> work;
    std::function<void()> done;
    bool take_lock = false;
    std::thread::id thread;
};

bool App::run_in_background(std::function<void()> work, std::function<void()> done, bool take_lock) {
    auto job = std::make_shared<BackgroundJob>();
    job->work = std::move(work);
    job->done = std::move(done);
    job->take_lock = take_lock;
    try {
        std::lock_guard<std::mutex> g(threads_mutex);
        // threads_mutex stays held until job->thread is set, and finish_background takes the same
        // mutex, so it always finds the id recorded.
        threads.emplace_back([this, job] {
            if (job->take_lock) {
                // Blocks until the lock is free; books_in_use is true only for as long as this job
                // holds it.
                lock.lock();
                books_in_use = true;
            }
            try {
                job->work();
            } catch (...) {
                // The work reports its own failures (busy wraps it); nothing may escape a thread.
            }
            if (job->take_lock) {
                books_in_use = false;
                lock.unlock();
            }
            // Posted, not called, so done and every screen change run on the window's thread.
            window.post([this, job] { finish_background(job.get()); });
        });
        job->thread = threads.back().get_id();
    } catch (const std::system_error&) {
        message("Could not start background work", true);
        return false;
    }
    return true;
}

void App::finish_background(BackgroundJob* job) {
    // The thread has posted its last act: join it so no thread outlives its work.
    {
        std::lock_guard<std::mutex> g(threads_mutex);
        for (auto it = threads.begin(); it != threads.end(); ++it) {
            if (it->get_id() == job->thread) {
                // The thread's last act was the post, so this join returns at once; an id not
                // found leaves threads unchanged.
                if (it->joinable()) it->join();
                threads.erase(it);
                break;
            }
        }
    }
    if (hooks.snapshot_status) hooks.snapshot_status(*this);
    if (job->done) {
        try {
            job->done();
        } catch (const std::exception& e) {
            message(e.what(), true);
        }
    }
    // Clearing the callables releases what they captured now, not when the last shared_ptr goes.
    job->done = nullptr;
    job->work = nullptr;
    invalidate();
}

void App::busy(const std::string& title, std::function<void()> work, std::function<void()> done,
               std::function<void(const std::string&)> fail, std::function<void()> stop,
               const std::string& stop_question, const std::string& note, bool once_shown) {
    auto wait = std::make_unique<WaitScreen>(title, ticks());
    wait->note = note;
    wait->stop = std::move(stop);
    wait->stop_question = stop_question;
    WaitScreen* wait_screen = wait.get();
    push(std::move(wait));
    window.set_timer(kWaitTimer, 400);
    // Written by the work on the background thread and read by the done callback only after the
    // post, so the write is complete before the read.
    auto error = std::make_shared<std::string>();
    auto begin = [this, wait_screen, error, work = std::move(work), done = std::move(done),
                  fail = std::move(fail)]() mutable {
        const bool started = run_in_background(
            [work = std::move(work), error] {
                // Any failure is a failure: an exception of another type, or one without text,
                // must never read as success.
                try {
                    work();
                } catch (const std::exception& e) {
                    *error = e.what();
                    // An exception whose what() is empty would otherwise leave error empty and
                    // read as success.
                    if (error->empty()) *error = "Background work failed";
                } catch (...) {
                    *error = "Background work failed";
                }
            },
            [this, wait_screen, error, done = std::move(done), fail = std::move(fail)] {
                retire(wait_screen);
                // If retiring the box emptied the stack, the company list keeps something on
                // screen; the top screen refreshes because the work may have changed the books.
                if (screens.empty() && hooks.company_list) push(hooks.company_list(*this));
                if (!screens.empty()) screens.back()->refresh();
                if (!error->empty()) {
                    if (fail) {
                        fail(*error);
                    } else {
                        message(*error, true);
                    }
                } else if (done) {
                    try {
                        done();
                    } catch (const std::exception& e) {
                        message(e.what(), true);
                    }
                }
            },
            true);
        // Without a thread nothing would ever take the wait box away, and it swallows every key.
        if (!started) retire(wait_screen);
    };
    // paint posts begin_work after the frame that draws this box, so the work starts only once the
    // box is visible.
    if (once_shown) {
        wait_screen->begin_work = std::move(begin);
        invalidate();
    } else {
        begin();
    }
}

void App::progress(const std::string& title, std::function<bool(StepState&)> step, std::function<void()> done,
                   std::function<void()> fail, const std::string& stop_question) {
    // ProgressScreen passes failure text; progress's fail takes none, so the text is dropped here.
    auto on_fail = [fail = std::move(fail)](const std::string&) {
        if (fail) fail();
    };
    push(std::make_unique<ProgressScreen>(title, stop_question, std::move(step), std::move(done), std::move(on_fail),
                                          ticks()));
    invalidate();
    window.set_timer(kProgressTimer, 30);
}

void App::progress_tick() {
    // Killed first; this function re-arms the timer itself only while the books are held.
    window.kill_timer(kProgressTimer);
    if (books_held()) {
        // A background step holds the books; the slices wait for it.
        window.set_timer(kProgressTimer, 30);
        return;
    }
    // Only the topmost ProgressScreen gets a slice per tick; with none on the stack the timer
    // stays off.
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        if (auto* p = dynamic_cast<ProgressScreen*>(it->get())) {
            p->tick();
            return;
        }
    }
}
