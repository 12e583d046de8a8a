#pragma once

// Thrown inside a workspace operation that resumes after its session was deleted; the
// operation then ends without touching anything.
namespace CodeWorkspaceSessionDetail {
struct SessionGone {};
} // namespace CodeWorkspaceSessionDetail
