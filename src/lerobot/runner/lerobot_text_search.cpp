/*
 * Tells whether a text holds any of several needles, with one template serving UTF-16 units and
 * bytes. Needles under three units go through a plain find; the others share one pass that
 * compares their first three units at many positions at once and checks a whole needle only where
 * those match. The public functions just wrap their arguments in standard views, and containsAny
 * picks the vector width the processor supports.
 */
#include "lerobot/runner/lerobot_text_search.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

template <typename Unit>
using Needles = std::span<const std::basic_string_view<Unit>>;

// 16 and 32 bytes of code units, for SSE2 and AVX2 steps.
template <typename Unit>
struct Vectors;
// Eight positions a step in Narrow and sixteen in Wide; the char version below has twice as many,
// as its units are half the size.
template <>
struct Vectors<char16_t> {
    using Narrow = char16_t __attribute__((vector_size(16)));
    using Wide = char16_t __attribute__((vector_size(32)));
};
template <>
struct Vectors<char> {
    using Narrow = char __attribute__((vector_size(16)));
    using Wide = char __attribute__((vector_size(32)));
};

// Several positions a step in one vector (GCC and Clang): each needle's first three
// units compared at once, the whole needle only where all three match.
template <typename Unit, typename Step>
[[gnu::always_inline]] inline bool containsAnyInSteps(const Unit *units, qsizetype size, Needles<Unit> needles)
{
    using Mask = decltype(Step{} == Step{});
    constexpr qsizetype kUnits = qsizetype(sizeof(Step) / sizeof(Unit));
    const std::basic_string_view<Unit> text(units, std::size_t(size));
    const auto matchesAt = [&](qsizetype at) {
        return std::any_of(needles.begin(), needles.end(), [&](std::basic_string_view<Unit> needle) {
            return text.substr(std::size_t(at)).starts_with(needle);
        });
    };
    // Each needle's first three units in every lane, made once.
    QVarLengthArray<std::array<Step, 3>, 8> starters;
    // Reads three units of each needle unchecked, so shorter needles must have been sorted out
    // before, as containsAny does.
    for (const std::basic_string_view<Unit> needle : needles) {
        std::array<Step, 3> starter;
        for (std::size_t i = 0; i < 3; ++i)
            for (qsizetype lane = 0; lane < kUnits; ++lane)
                starter[i][lane] = needle[i];
        starters.append(starter);
    }
    qsizetype at = 0;
    // The third load starts two units further on, so a step touches units up to at + kUnits + 1.
    // With 8 lanes and 20 units, steps run at 0 and 8; 16 would need 26 units, so positions 16 to
    // 19 are left to the loop at the end.
    for (; at + kUnits + 2 <= size; at += kUnits) {
        // No lambda for the vector work: it would not share the caller's processor target.
        Step step[3];
        // Lane n of the three vectors holds the units at positions at + n, at + n + 1 and at + n +
        // 2. memcpy allows the loads to start at unaligned addresses.
        std::memcpy(step, units + at, sizeof(Step));
        std::memcpy(step + 1, units + at + 1, sizeof(Step));
        std::memcpy(step + 2, units + at + 2, sizeof(Step));
        Mask starts{};
        // A lane becomes all ones when the three units match. For the needle "abc" in "xabc..." at
        // position 0, lane 1 sees a, b and c and is set.
        for (const std::array<Step, 3> &starter : starters)
            starts |= (step[0] == starter[0]) & (step[1] == starter[1]) & (step[2] == starter[2]);
        // The mask is folded into one 64-bit value, so a step without a candidate costs a single
        // test.
        quint64 lanes[sizeof(Step) / sizeof(quint64)];
        std::memcpy(lanes, &starts, sizeof lanes);
        quint64 any = 0;
        for (const quint64 lane : lanes)
            any |= lane;
        if (any == 0)
            continue;
        // A set lane proves only three units. matchesAt compares whole needles against the full
        // text, so a match may run past this step's vectors.
        for (qsizetype lane = 0; lane < kUnits; ++lane)
            if (starts[lane] != 0 && matchesAt(at + lane))
                return true;
    }
    // Covers the remaining positions one by one, and the whole text when it is shorter than kUnits
    // + 2.
    for (; at < size; ++at)
        if (matchesAt(at))
            return true;
    return false;
}

#if defined(__x86_64__) || defined(__i386__)
// Must be called only after the processor check: the step code is inlined here and built with AVX2
// instructions, which other processors cannot run.
template <typename Unit>
[[gnu::target("avx2")]] bool containsAnyAvx2(const Unit *units, qsizetype size, Needles<Unit> needles)
{
    return containsAnyInSteps<Unit, typename Vectors<Unit>::Wide>(units, size, needles);
}
#endif

// Needles shorter than three units are looked for on their own.
template <typename Unit>
bool containsAny(const Unit *units, qsizetype size, Needles<Unit> needles)
{
    const std::basic_string_view<Unit> text(units, std::size_t(size));
    QVarLengthArray<std::basic_string_view<Unit>, 8> longNeedles;
    for (const std::basic_string_view<Unit> needle : needles) {
        if (needle.size() >= 3)
            longNeedles.append(needle);
        else if (text.find(needle) != std::basic_string_view<Unit>::npos)
            return true;
    }
    if (longNeedles.isEmpty())
        return false;
    const Needles<Unit> kept(longNeedles.constData(), std::size_t(longNeedles.size()));
#if defined(__x86_64__) || defined(__i386__)
    // Static, so the processor is asked once and not at each search.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return containsAnyAvx2<Unit>(units, size, kept);
#endif
    return containsAnyInSteps<Unit, typename Vectors<Unit>::Narrow>(units, size, kept);
}

} // namespace

bool leRobotTextContainsAny(QStringView text, std::span<const QStringView> needles)
{
    QVarLengthArray<std::u16string_view, 8> views;
    for (const QStringView needle : needles)
        views.append(std::u16string_view(needle.utf16(), std::size_t(needle.size())));
    return containsAny<char16_t>(text.utf16(), text.size(), {views.constData(), std::size_t(views.size())});
}

bool leRobotTextContainsAny(QByteArrayView bytes, std::span<const QByteArrayView> needles)
{
    // Lengths count bytes here, so a single character of three UTF-8 bytes already takes the
    // vector path, while as one UTF-16 unit it goes through find.
    QVarLengthArray<std::string_view, 8> views;
    for (const QByteArrayView needle : needles)
        views.append(std::string_view(needle.data(), std::size_t(needle.size())));
    return containsAny<char>(bytes.data(), bytes.size(), {views.constData(), std::size_t(views.size())});
}
