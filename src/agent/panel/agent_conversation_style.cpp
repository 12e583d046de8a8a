/*
 * Picks one fixed set of colours for dark or light and republishes it whenever the theme changes.
 * The theme's signal leads to a re-read of its brightness and palette, which of() turns into a
 * complete set held by the object. QML getters read that stored set, so a colour moves only after
 * such a refresh.
 */
#include "agent/panel/agent_conversation_style.h"

#include "ui/theme/orvex_theme.h"


namespace {

QColor withAlpha(QColor color, double alpha)
{
    // Replaces the alpha outright, so an already translucent colour is not thinned further.
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

AgentConversationStyle::Colors AgentConversationStyle::of(bool dark, const ProductExperiencePalette &palette)
{
    const QColor white(Qt::white);
    if (dark) {
        // Positional: the order must match the fields of Colors, since swapped QColors still
        // compile.
        return Colors{QColor::fromRgba(0xFFE0E4EA),
                      QColor::fromRgba(0xDB08090B),
                      QColor::fromRgba(0xFFA8C7FF),
                      withAlpha(white, 0.12),
                      QColor::fromRgba(0xFFFFD2BA),
                      withAlpha(white, 0.082),
                      QColor::fromRgba(0xFF9DCCFF),
                      withAlpha(QColor::fromRgba(0xFFA8C7FF), 0.32),
                      QColor::fromRgba(0xFF1F2023),
                      QColor::fromRgba(0xFF444444),
                      withAlpha(white, 0.04)};
    }
    return Colors{QColor::fromRgba(0xFF2D2A25),
                  withAlpha(white, 0.84),
                  QColor::fromRgba(0xFF4F6F9E),
                  withAlpha(palette.accent, 0.22),
                  QColor::fromRgba(0xFF793D20),
                  withAlpha(palette.accent, 0.10),
                  QColor::fromRgba(0xFF2F66A4),
                  withAlpha(QColor::fromRgba(0xFF4F6F9E), 0.32),
                  palette.surface,
                  palette.border,
                  withAlpha(white, 0.86)};
}

AgentConversationStyle::AgentConversationStyle(QObject *parent) : QObject(parent)
{
    connect(OrvexTheme::instance(), &OrvexTheme::changed, this, &AgentConversationStyle::follow);
    // The signal reports later changes only, so the first set is read here.
    follow();
}

AgentConversationStyle *AgentConversationStyle::create(QQmlEngine *, QJSEngine *)
{
    return new AgentConversationStyle; // one per engine, which owns it
}

void AgentConversationStyle::follow()
{
    const OrvexTheme *theme = OrvexTheme::instance();
    colors_ = of(theme->dark(), theme->palette());
    // Sent after the store, because bindings read the getters again at once.
    emit changed();
}
