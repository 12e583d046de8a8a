#include "lerobot/workflow/lerobot_recording_validation.h"

std::optional<QString> validateLeRobotRecordingProfile(const LeRobotProfile &p)
{
    struct Rule {
        bool fails;
        const char *message;
    };
    const bool video = p.datasetVideo();
    const bool streaming = p.streamingEncoding();
    // In order: the first failing rule speaks. Encoder and writer settings matter only
    // when video is recorded.
    const Rule rules[] = {
        {p.datasetRepoId().trimmed().isEmpty(), "体验项目尚未设置。请选择一个任务模板恢复本地项目。"},
        {p.taskDescription().trimmed().isEmpty(), "任务描述不能为空。请选择模板，或写清楚机械臂需要完成的动作。"},
        {p.numEpisodes() < 1, "示范条数必须大于 0。首次体验建议采集 10 条。"},
        {p.episodeTimeSeconds() < 1, "单次示范时长必须大于 0 秒。首次体验建议 60 秒。"},
        {p.resetTimeSeconds() < 0, "复位时长不能小于 0 秒。无需复位等待时可以填 0。"},
        {p.datasetFps() < 1, "采集帧率必须大于 0。首次体验建议保持 30 fps。"},
        {video && p.videoEncodingBatchSize() < 1, "批量编码 Episode 必须大于 0。首次体验建议保持 1。"},
        {video && p.imageWriterProcesses() < 0, "写图进程不能小于 0。首次体验建议保持 0。"},
        {video && !streaming && p.imageWriterThreadsPerCamera() < 1,
         "关闭流式编码时，每路写图线程必须大于 0。首次体验建议保持 4。"},
        {video && streaming && p.encoderQueueMaxSize() < 1, "启用流式编码时，编码队列必须大于 0。首次体验建议保持 30。"},
        {video && streaming && p.encoderThreads() < 1, "启用流式编码时，编码线程必须大于 0。首次体验建议保持 2。"},
    };
    for (const Rule &rule : rules)
        if (rule.fails)
            return QString::fromUtf8(rule.message);
    return std::nullopt;
}
