#include "common/atomic_json_file.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using AtomicJsonFile::Json;
using AtomicJsonFile::LoadStatus;

namespace {

// A document large enough that writing it takes a while, so kills land inside
// the write, between the write and the rename, and between saves.
Json bigDocument(const std::string &generation, int items)
{
    Json document = Json::object();
    document["generation"] = generation;
    Json list = Json::array();
    for (int i = 0; i < items; ++i)
        list.push_back(Json{{"index", i}, {"name", generation + "-" + std::to_string(i)}, {"value", i * 0.5}});
    document["items"] = std::move(list);
    document["complete"] = true;
    return document;
}

// Saves the two encoded documents alternately until killed. Runs in a forked
// child: it tells the parent through readyFd that it is about to write, touches
// nothing but the file helper, and leaves with _exit.
[[noreturn]] void writeForever(int readyFd, const QString &path, const QByteArray &first, const QByteArray &second)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive a test that died
    const char ready = 'r';
    (void)!::write(readyFd, &ready, 1);
    for (int round = 0; round < 100000; ++round)
        AtomicJsonFile::saveBytes(path, round % 2 == 0 ? second : first);
    ::_exit(0);
}

TEST(AtomicJsonFileKilledWriter, LoadGivesOneWholeDocumentAfterEveryKill)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("store.json"));
    const Json first = bigDocument("first", 6000);
    const Json second = bigDocument("second", 7000);
    const std::string firstText = first.dump();
    const std::string secondText = second.dump();
    const QByteArray firstBytes(firstText.data(), qsizetype(firstText.size()));
    const QByteArray secondBytes(secondText.data(), qsizetype(secondText.size()));

    // How long one save takes here, only to spread the kills over several saves.
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(AtomicJsonFile::saveBytes(path, firstBytes));
    const qint64 cycleMicros = std::max<qint64>(clock.nsecsElapsed() / 3000, 200);

    int sawFirst = 0;
    int sawSecond = 0;
    int sawUnfinished = 0;
    constexpr int kKills = 50;
    for (int iteration = 0; iteration < kKills; ++iteration) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            writeForever(pipeFds[1], path, firstBytes, secondBytes);
        ::close(pipeFds[1]);
        char ready = 0;
        ASSERT_EQ(::read(pipeFds[0], &ready, 1), 1);
        ::close(pipeFds[0]);

        ::usleep(useconds_t(cycleMicros * 8 * iteration / kKills));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        sawUnfinished += QFileInfo::exists(AtomicJsonFile::temporaryPathFor(path)) ? 1 : 0;
        const auto loaded = AtomicJsonFile::load(path);
        ASSERT_EQ(loaded.status, LoadStatus::Loaded) << "iteration " << iteration;
        const bool isFirst = loaded.value == first;
        const bool isSecond = loaded.value == second;
        ASSERT_TRUE(isFirst || isSecond) << "iteration " << iteration << ": a torn or mixed document";
        sawFirst += isFirst;
        sawSecond += isSecond;
        ASSERT_FALSE(QFileInfo::exists(AtomicJsonFile::temporaryPathFor(path)));
    }
    // How the kills fell is for the reader, not an assertion: timing varies per machine.
    std::cout << "first " << sawFirst << ", second " << sawSecond << ", unfinished writes cut " << sawUnfinished
              << " (one save: " << cycleMicros << " us)\n";
}

} // namespace
