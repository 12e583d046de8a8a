#pragma once

#include <QString>

// The update lock of one stage folder: keeps two updaters of this process, and two
// running copies of the application, from updating at the same time.
//
// ".lock" holds the holder's process id. Taking it is atomic: the file is opened and
// locked with flock() (which the system drops when the holder dies), and only then is
// its content checked: a lock naming another live process is respected, one naming
// this process, a process that has ended or nothing readable is taken over.
class UpdateLock {
public:
    explicit UpdateLock(QString directory);
    ~UpdateLock();
    UpdateLock(const UpdateLock &) = delete;
    UpdateLock &operator=(const UpdateLock &) = delete;

    QString lockFile() const;
    bool held() const { return fd_ >= 0; }

    // Creates the folder when missing. False when another holder has it.
    bool tryLock();
    // Releases a lock this object holds and deletes its file; a lock held by anybody
    // else is left alone.
    void unlock();

    static bool processAlive(qint64 pid);

private:
    void closeFile();

    QString directory_;
    int fd_ = -1;
};
