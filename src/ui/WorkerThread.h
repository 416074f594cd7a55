#pragma once

#include <QObject>
#include <QThread>
#include <exception>
#include <functional>
#include <memory>

namespace ostra::ui {

// Runs work on a thread of its own, so that the window keeps answering while a card is written,
// formatted or checked. What work throws is kept in end.thrown; ended then runs on receiver's
// thread, queued, once the thread has finished. The thread is the caller's to keep and to wait
// for.
template <typename End>
std::unique_ptr<QThread> StartWorker(QObject* receiver, std::shared_ptr<End> end,
                                     std::function<void(End&)> work,
                                     std::function<void(const End&)> ended) {
    std::unique_ptr<QThread> thread(QThread::create([end, work = std::move(work)] {
        try {
            work(*end);
        } catch (...) {
            end->thrown = std::current_exception();
        }
    }));
    QObject::connect(
        thread.get(), &QThread::finished, receiver,
        [end, ended = std::move(ended)] { ended(*end); }, Qt::QueuedConnection);
    thread->start();
    return thread;
}

}  // namespace ostra::ui
