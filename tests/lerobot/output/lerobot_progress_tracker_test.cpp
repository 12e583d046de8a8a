/*
 * Feeds tool output to LeRobotProgressTracker as text chunks and pins the snapshots it gives back.
 * The number and time helpers come first, since snapshot titles and details are built from the
 * same formats. The tracker keeps state between add calls: the first episode seen, an unfinished
 * line, the last loss and the phase. So the order of calls within a test matters, and a test that
 * needs a clean start builds a new tracker. add returns a snapshot when its chunk brings one,
 * latest returns the one in force, and finish turns that into the closing state.
 */
#include "lerobot/output/lerobot_output_formats.h"
#include "lerobot/output/lerobot_progress_tracker.h"

#include <gtest/gtest.h>

namespace {

// The command ID picks which output the tracker understands. The optional count is the number of
// episodes wanted in this run, not the size of the dataset.
LeRobotProgressTracker recording(std::optional<qint64> expected = 10)
{
    return LeRobotProgressTracker(QStringLiteral("dataset.record"), expected);
}

} // namespace

TEST(LeRobotOutputFormatsTest, NumbersAndTimes)
{
    // A row with nullopt holds text the parser must refuse rather than read as zero or in part.
    struct Compact {
        const char *text;
        std::optional<qint64> value;
    };
    // Suffixes are powers of 1000 in either case, and outer blanks are ignored. Fractions round to
    // the nearest whole number: 0.0005K is 0.5 and becomes 1. A suffix needs a number before it,
    // so K alone is refused.
    for (const Compact &row : {Compact{"1.5K", 1500}, Compact{"2m", 2000000}, Compact{"3B", 3000000000LL},
                               Compact{"1T", 1000000000000LL}, Compact{"1Q", 1000000000000000LL}, Compact{" 42 ", 42},
                               Compact{"0.0005K", 1}, Compact{"1.2.3", std::nullopt}, Compact{"K", std::nullopt},
                               Compact{"12X", std::nullopt}})
        EXPECT_EQ(parseLeRobotCompactInteger(QString::fromUtf8(row.text)), row.value) << row.text;

    // Two parts are minutes and seconds, three add hours: 1 * 3600 + 2 * 60 + 3 = 3723. A fourth
    // part is refused, as is the question mark tqdm prints while it has no estimate.
    EXPECT_EQ(parseLeRobotClockSeconds(QStringLiteral("01:02:03")), 3723);
    EXPECT_EQ(parseLeRobotClockSeconds(QStringLiteral("02:05")), 125);
    EXPECT_EQ(parseLeRobotClockSeconds(QStringLiteral("?")), std::nullopt);
    EXPECT_EQ(parseLeRobotClockSeconds(QStringLiteral("1:2:3:4")), std::nullopt);

    // At most two units are shown, so the 3 seconds left over from 3723 are dropped. From 60
    // seconds on, the minutes come with their seconds even when these are 0.
    EXPECT_EQ(formatLeRobotDuration(3723), QStringLiteral("1 小时 2 分钟"));
    EXPECT_EQ(formatLeRobotDuration(100), QStringLiteral("1 分钟 40 秒"));
    EXPECT_EQ(formatLeRobotDuration(59), QStringLiteral("59 秒"));
    EXPECT_EQ(formatLeRobotDuration(60), QStringLiteral("1 分钟 0 秒"));

    // Units step by 1024. Small values in a larger unit keep one decimal, while 150 MB has none.
    // TB is the last unit, so 5 * 1024 TB is written as 5120 TB and not in a bigger one.
    EXPECT_EQ(formatLeRobotBytes(0), QStringLiteral("0 B"));
    EXPECT_EQ(formatLeRobotBytes(1023), QStringLiteral("1023 B"));
    EXPECT_EQ(formatLeRobotBytes(1048576), QStringLiteral("1.0 MB"));
    EXPECT_EQ(formatLeRobotBytes(150LL * 1024 * 1024), QStringLiteral("150 MB"));
    EXPECT_EQ(formatLeRobotBytes(5LL * 1024 * 1024 * 1024 * 1024 * 1024), QStringLiteral("5120 TB"));

    // Four significant digits are kept, trailing zeros included. The number of decimals follows
    // the rounded value: 9.99996 becomes 10.00, not 10.000. Large values switch to an exponent.
    EXPECT_EQ(formatLeRobotFourDigits(0.123456), QStringLiteral("0.1235"));
    EXPECT_EQ(formatLeRobotFourDigits(12), QStringLiteral("12.00"));
    EXPECT_EQ(formatLeRobotFourDigits(9.99996), QStringLiteral("10.00"));
    EXPECT_EQ(formatLeRobotFourDigits(1234567), QStringLiteral("1.235e+6"));
}

TEST(LeRobotProgressTrackerTest, RecordingCountsEpisodesOfThisRun)
{
    // The first episode number read becomes the base of this run. Episode 10 counts as 1, and
    // episode 12 as 12 - 10 + 1 = 3, even though 11 was never seen.
    LeRobotProgressTracker tracker = recording();
    // A resumed dataset starts at episode 10; no line break is needed.
    auto first = tracker.add(QStringLiteral("INFO Recording episode 10"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, QStringLiteral("正在采集第 1 / 10 条示范"));
    // The leading break ends the line that was already reported from the chunk before. It must not
    // count that line again or disturb the base.
    auto later = tracker.add(QStringLiteral("\nINFO Recording episode 12"));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->phase, LeRobotTaskPhase::recording);
    EXPECT_EQ(later->current, 3);
    EXPECT_EQ(later->total, 10);
    EXPECT_EQ(later->detail, QStringLiteral("请完整演示当前任务；完成后保持机械臂和物体不动，再点击完成。"));

    LeRobotProgressTracker resumed = recording();
    EXPECT_EQ(resumed.add(QStringLiteral("Recording episode 40\n"))->current, 1);

    // total in a saved line is the size of the whole dataset. With the base at episode 40, a total
    // of 45 means 5 saved in this run.
    LeRobotProgressTracker saved = recording();
    saved.add(QStringLiteral("ORVEXDECK_RECORD_STATE phase=recording episode=40\n"));
    auto five = saved.add(QStringLiteral("ORVEXDECK_RECORD_STATE phase=saved total=45\n"));
    ASSERT_TRUE(five);
    EXPECT_EQ(five->current, 5);
    EXPECT_EQ(five->title, QStringLiteral("第 5 条示范已保存"));
    EXPECT_EQ(five->detail, QStringLiteral("正在准备下一条示范。"));
    // 60 - 40 would be 20, so the count is capped at the 10 expected. Marker, key and value are
    // matched without regard to case.
    EXPECT_EQ(saved.add(QStringLiteral("orvexdeck_record_state PHASE=Saved total=60\n"))->current, 10);
}

TEST(LeRobotProgressTrackerTest, RecorderStatesAndLogLines)
{
    // Each output line has one phase but two titles, because the same recorder serves both data
    // collection and policy evaluation.
    struct Row {
        const char *line;
        LeRobotTaskPhase phase;
        const char *recordTitle;
        const char *evaluationTitle;
    };
    using P = LeRobotTaskPhase;
    // Several states share the saving phase and differ in title alone, so code that needs to tell
    // them apart can't go by the phase.
    const Row rows[] = {
        {"ORVEXDECK_RECORD_STATE phase=resetting", P::resetting, "请复位场景，准备下一条示范", "正在准备自主运行"},
        {"ORVEXDECK_RECORD_STATE phase=saving", P::saving, "正在保存当前示范", "正在保存运行结果"},
        {"ORVEXDECK_RECORD_STATE phase=finishing", P::saving, "正在结束当前示范", "正在结束本次自主运行"},
        {"ORVEXDECK_RECORD_STATE phase=reset_complete", P::saving, "复位完成，正在继续", "场景已复位"},
        {"ORVEXDECK_RECORD_STATE phase=stopping", P::saving, "正在安全结束采集", "正在停止自主运行"},
        {"ORVEXDECK_RECORD_STATE phase=discarding", P::saving, "正在丢弃未完成片段", "正在丢弃未完成的运行结果"},
        {"ORVEXDECK_RECORD_STATE phase=recording episode=3", P::recording, "正在采集第 1 / 10 条示范", "正在自主执行任务"},
        {"Reset the environment", P::resetting, "请复位场景，准备下一条示范", "正在准备自主运行"},
        {"Re-record episode", P::recording, "正在重新采集当前示范", "正在重新采集当前示范"},
        {"Stop recording", P::saving, "正在完成数据保存", "正在完成运行结果保存"},
        {"orvexdeck_control_ack record.stop", P::saving, "正在安全结束采集", "正在停止自主运行"},
    };
    for (const Row &row : rows) {
        for (const bool evaluation : {false, true}) {
            SCOPED_TRACE(std::string(row.line) + (evaluation ? " (evaluation)" : ""));
            // A new tracker for each row keeps the base of one row out of the next: episode=3 is
            // thus the first of its run and reads as 1 / 10.
            LeRobotProgressTracker tracker(evaluation ? QStringLiteral("evaluate.policy") : QStringLiteral("dataset.record"), 10);
            const auto progress = tracker.add(QString::fromUtf8(row.line) + u'\n');
            ASSERT_TRUE(progress);
            EXPECT_EQ(progress->phase, row.phase);
            EXPECT_EQ(progress->title, QString::fromUtf8(evaluation ? row.evaluationTitle : row.recordTitle));
            EXPECT_EQ(progress->total, 10);
        }
    }
    LeRobotProgressTracker tracker = recording();
    // An unknown phase word gives no snapshot instead of a guessed one. The second check shows
    // that the command matters too: a recorder line means nothing to a teleoperation task.
    EXPECT_FALSE(tracker.add(QStringLiteral("ORVEXDECK_RECORD_STATE phase=dancing\nplain log\n")));
    EXPECT_FALSE(LeRobotProgressTracker(QStringLiteral("teleoperate.start")).add(QStringLiteral("Recording episode 1\n")));
}

TEST(LeRobotProgressTrackerTest, TrainingLogBarsAndCheckpoints)
{
    LeRobotProgressTracker training(QStringLiteral("policy.train"), std::nullopt, 2000);
    // 1.5K is read as step 1500. The 500 steps left at updt_s 0.2 take 100 seconds, shown as 1
    // minute 40. data_s is not added, as that would make 105 seconds.
    auto log = training.add(QStringLiteral("INFO step:1.5K smpl:12K ep:3 epch:0.1 loss:0.123456 grdn:1.2 lr:1.0e-05 updt_s:0.2 data_s:0.01\n"));
    ASSERT_TRUE(log);
    EXPECT_EQ(log->title, QStringLiteral("正在训练策略：1500 / 2000 步"));
    EXPECT_EQ(log->detail, QStringLiteral("loss 0.1235 · 预计剩余 1 分钟 40 秒"));
    EXPECT_NEAR(log->fraction().value(), 0.75, 1e-9);

    // The checkpoint line holds no loss, so the snapshot must carry over the one from the log line
    // before it.
    auto checkpoint = training.add(QStringLiteral("Checkpoint policy after step 2000\n"));
    ASSERT_TRUE(checkpoint);
    EXPECT_EQ(checkpoint->phase, LeRobotTaskPhase::checkpointing);
    EXPECT_EQ(checkpoint->title, QStringLiteral("正在保存第 2000 步检查点"));
    EXPECT_NEAR(checkpoint->loss.value(), 0.123456, 1e-9);

    // A tqdm bar redrawn with "\r" and never ended by a line break.
    auto bar = training.add(QStringLiteral("\x1B[2K 12%|██      | 240/2000 [00:03<01:02:03, 1.2it/s]\r"));
    // The terminal escape in front of the bar must not hide it. The step goes back from 2000 to
    // 240 here, so the newest reading wins even when it is lower. The remaining time comes from
    // the bar's own clock.
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->title, QStringLiteral("正在训练策略：240 / 2000 步"));
    EXPECT_EQ(bar->detail, QStringLiteral("预计剩余 1 小时 2 分钟"));
    // The bar before ended with a carriage return, so this text starts a new line. It is read
    // without a break, and an unknown remaining time is passed on as the question mark.
    auto unknown = training.add(QStringLiteral(" 12%|██  | 241/2000 [00:03<?, ?it/s]"));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->detail, QStringLiteral("预计剩余 ?"));

    // A log line split over three reads is still read whole.
    LeRobotProgressTracker split(QStringLiteral("policy.train"), std::nullopt, 100);
    // Taking this fragment at once would report step 5. The number is complete only when the next
    // chunk brings the 0, and the line counts once its loss arrives.
    EXPECT_FALSE(split.add(QStringLiteral("step:5")));
    EXPECT_FALSE(split.add(QStringLiteral("0 lo")));
    auto joined = split.add(QStringLiteral("ss:2.0\n"));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->current, 50);
}

TEST(LeRobotProgressTrackerTest, ChunksReadLineByLineWhereverTheyAreCut)
{
    // Recorder output: every line counts in order, so chunks cut after any line break
    // (also between a "\r" and its "\n", or inside a run of breaks) give the counts of
    // the whole text.
    const QString recorder = QStringLiteral("ORVEXDECK_RECORD_STATE phase=recording episode=40\r\n\n"
                                            "noise\rRecording episode 41\nORVEXDECK_RECORD_STATE phase=saved total=42\n"
                                            "Recording episode 42\r\r\nplain");
    LeRobotProgressTracker whole = recording();
    whole.add(recorder);
    ASSERT_TRUE(whole.latest());
    // Episode 40 is the base, so episode 41 gives 2, the saved total of 42 gives 42 - 40 = 2, and
    // episode 42 gives 3. The trailing plain text leaves that result in place.
    EXPECT_EQ(whole.latest()->current, 3);
    // Starting with 0 adds the case of an empty first chunk. Two equal cuts give an empty middle
    // chunk.
    QList<qsizetype> cuts{0};
    for (qsizetype at = 0; at < recorder.size(); ++at)
        if (recorder[at] == u'\n' || recorder[at] == u'\r')
            cuts.append(at + 1);
    for (const qsizetype cut : cuts) {
        for (const qsizetype second : cuts) {
            // The middle chunk would have a negative length, which sliced does not allow.
            if (second < cut)
                continue;
            LeRobotProgressTracker split = recording();
            split.add(recorder.first(cut));
            split.add(recorder.sliced(cut, second - cut));
            split.add(recorder.sliced(second));
            ASSERT_TRUE(split.latest()) << cut << " " << second;
            EXPECT_EQ(split.latest()->title, whole.latest()->title) << cut << " " << second;
            EXPECT_EQ(split.latest()->current, whole.latest()->current) << cut << " " << second;
        }
    }

    // Training output: the last line of a chunk that parses is the snapshot, with the
    // line begun in the chunk before as its first line.
    LeRobotProgressTracker training(QStringLiteral("policy.train"), std::nullopt, 2000);
    EXPECT_FALSE(training.add(QStringLiteral("INFO step:1")));
    // The 0 completes step 10 from the chunk before, but step 20 comes later in the same chunk and
    // wins. The last word has no break yet and stays pending.
    auto newest = training.add(QStringLiteral("0 loss:0.5\nINFO step:20 loss:0.25\r\n\nunrelated\n\npartial"));
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->current, 20);
    // The pending word is completed to a line that does not parse. The return value speaks for
    // this chunk alone, so it is empty although step 20 was reported earlier.
    EXPECT_FALSE(training.add(QStringLiteral(" line\nunrelated\n")));
    EXPECT_FALSE(training.add(QStringLiteral("INFO step:3")));
    // The held text and the 0 make step 30. The unrelated line after it does not take the snapshot
    // away.
    auto joined = training.add(QStringLiteral("0 loss:0.1\nunrelated\n"));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->current, 30);
}

TEST(LeRobotProgressTrackerTest, ARedoCountsItsPhasesWhereverTheOutputIsCut)
{
    // An unbuffered recorder writes a line and its break apart: a control waiting for the
    // recorder's next phase must see the discard and the new recording however the
    // output was cut, also when the discard line was read before its break.
    const QString redo = QStringLiteral("ORVEXDECK_RECORD_STATE phase=discarding\nRe-record episode\n"
                                        "ORVEXDECK_RECORD_STATE phase=recording episode=3 total=3\n");
    // Both ends are included, so the redo text also arrives in one piece with an empty chunk
    // before or after it.
    for (qsizetype cut = 0; cut <= redo.size(); ++cut) {
        LeRobotProgressTracker split = recording();
        split.add(QStringLiteral("ORVEXDECK_RECORD_STATE phase=recording episode=3 total=3\n"));
        // The count runs over the tracker's whole life, so what matters is the difference from
        // here, after the first recording line has set the phase.
        const qint64 before = split.phaseChanges();
        split.add(redo.first(cut));
        split.add(redo.sliced(cut));
        // The two changes are recording to saving at the discard, then back to recording. The
        // re-record line and the recording state after it have the same phase and make one change
        // between them.
        EXPECT_EQ(split.phaseChanges() - before, 2) << "cut at " << cut;
        ASSERT_TRUE(split.latest());
        EXPECT_EQ(split.latest()->phase, LeRobotTaskPhase::recording) << "cut at " << cut;
    }
}

TEST(LeRobotProgressTrackerTest, ModelPreparation)
{
    LeRobotProgressTracker model(QStringLiteral("model.smolvla.prepare"));
    // A total of 0 must give 0% and not a division by zero.
    auto empty = model.add(QStringLiteral("ORVEXDECK_MODEL_PROGRESS current=1048576 total=0\n"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->phase, LeRobotTaskPhase::preparingModel);
    EXPECT_EQ(empty->title, QStringLiteral("正在准备 SmolVLA 基座模型：0%"));
    EXPECT_EQ(empty->detail, QStringLiteral("1.0 MB / 0 B，完成后可离线复用。"));
    EXPECT_EQ(model.add(QStringLiteral("ORVEXDECK_MODEL_PROGRESS current=3 total=4\n"))->title,
              QStringLiteral("正在准备 SmolVLA 基座模型：75%"));
    // 9 of 4 would be 225%, so the share is capped at 100%.
    EXPECT_EQ(model.add(QStringLiteral("ORVEXDECK_MODEL_PROGRESS current=9 total=4\n"))->title,
              QStringLiteral("正在准备 SmolVLA 基座模型：100%"));
    const auto done = model.finish(true);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title, QStringLiteral("SmolVLA 基座模型已准备完成"));
}

TEST(LeRobotProgressTrackerTest, FinalSnapshots)
{
    // The third episode was still running when the stop was acknowledged, so 2 of the 3 begun
    // count as saved.
    LeRobotProgressTracker stopped = recording();
    stopped.add(QStringLiteral("Recording episode 0\nRecording episode 1\nRecording episode 2\n"));
    stopped.add(QStringLiteral("orvexdeck_control_ack record.stop\n"));
    const auto safe = stopped.finish(true);
    ASSERT_TRUE(safe);
    EXPECT_EQ(safe->phase, LeRobotTaskPhase::completed);
    EXPECT_EQ(safe->title, QStringLiteral("数据采集已安全结束"));
    EXPECT_EQ(safe->detail, QStringLiteral("本次已安全保存 2 条示范。"));

    // Both expected episodes were begun and no stop was seen, so the title speaks of completion
    // and the last episode needs no saved line.
    LeRobotProgressTracker complete = recording(2);
    complete.add(QStringLiteral("Recording episode 0\nRecording episode 1\n"));
    EXPECT_EQ(complete.finish(true)->title, QStringLiteral("数据采集已完成"));

    LeRobotProgressTracker stoppedAtOnce(QStringLiteral("evaluate.policy"), 1);
    // The stop is told to the tracker directly, without any output. That alone is enough for
    // finish to give a snapshot.
    stoppedAtOnce.requestStop();
    const auto discarded = stoppedAtOnce.finish(true);
    ASSERT_TRUE(discarded);
    EXPECT_EQ(discarded->title, QStringLiteral("自主运行已停止"));
    EXPECT_EQ(discarded->detail, QStringLiteral("本次未完成运行已丢弃，不会写入运行结果。"));

    // With neither progress nor a stop request there is nothing to close, so even a successful
    // finish returns nothing.
    LeRobotProgressTracker silent(QStringLiteral("policy.train"), std::nullopt, 100);
    silent.add(QStringLiteral("nothing to see\n"));
    EXPECT_FALSE(silent.finish(true));

    LeRobotProgressTracker failed(QStringLiteral("policy.train"), std::nullopt, 100);
    const auto last = failed.add(QStringLiteral("step:10 loss:1.0\n"));
    // A failed task keeps its last snapshot unchanged, so the point it reached stays visible.
    EXPECT_EQ(failed.finish(false), last);

    LeRobotProgressTracker trained(QStringLiteral("policy.train"), std::nullopt, 100);
    trained.add(QStringLiteral("step:10 loss:1.0\n"));
    const auto final = trained.finish(true);
    EXPECT_EQ(final->title, QStringLiteral("策略训练已完成"));
    // Success moves the step from 10 to the expected 100, while the loss stays the last one read.
    EXPECT_EQ(final->current, 100);
    EXPECT_EQ(final->loss, 1.0);
}

TEST(LeRobotProgressTrackerTest, ExpectedCountsComeFromTheSpec)
{
    // The option is given twice and the first value, 7, is the one used. A value that is no number
    // leaves the total unset rather than 0.
    LeRobotCommandSpec spec{QStringLiteral("dataset.record"), QString(), QString(),
                            {QStringLiteral("--dataset.num_episodes=7"), QStringLiteral("--dataset.num_episodes=9")}, {}, {}};
    LeRobotProgressTracker tracker = LeRobotProgressTracker::fromSpec(spec);
    EXPECT_EQ(tracker.add(QStringLiteral("Recording episode 0\n"))->total, 7);
    spec.arguments = {QStringLiteral("--dataset.num_episodes=x")};
    EXPECT_EQ(LeRobotProgressTracker::fromSpec(spec).add(QStringLiteral("Recording episode 0\n"))->total, std::nullopt);
}
