#include "ui/controls/orvex_text_styles.h"

#include "common/qml_singleton.h"
#include "ui/theme/orvex_monospace_families.h"
#include "ui/theme/orvex_theme.h"

OrvexTextStyles::OrvexTextStyles(QObject *parent) : QObject(parent) {}

OrvexTextStyles *OrvexTextStyles::instance()
{
    static auto *styles = new OrvexTextStyles();
    return styles;
}

OrvexTextStyles *OrvexTextStyles::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

OrvexTextStyle OrvexTextStyles::style(qreal size, int weight, qreal letterSpacing, qreal height) const
{
    OrvexTextStyle s = OrvexTheme::instance()->data().textTheme.bodyMedium;
    s.size = size;
    s.weight = weight;
    s.letterSpacing = letterSpacing;
    s.height = height;
    return s;
}

OrvexTextStyle OrvexTextStyles::monospace(qreal size, qreal height) const
{
    OrvexTextStyle s = style(size, QFont::Normal, 0, height);
    QStringList families = orvexMonospaceFamilies();
    s.fontFamily = families.takeFirst();
    s.fontFamilyFallback = families;
    return s;
}

OrvexTextStyle OrvexTextStyles::withWeight(const OrvexTextStyle &style, int weight) const
{
    OrvexTextStyle s = style;
    s.weight = weight;
    return s;
}
