#include "linkarrowstyle.h"

#include "qmaterialicon.h"
#include "theme.h"

#include <QApplication>
#include <QStyleFactory>

LinkArrowStyle::LinkArrowStyle(QStyle *base) : QProxyStyle(base) {}

QIcon LinkArrowStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    if (icon == SP_CommandLink)
        return arrow();
    return QProxyStyle::standardIcon(icon, option, widget);
}

QIcon LinkArrowStyle::arrow()
{
    QMaterialIcon *icons = QMaterialIcon::instance();
    const QString name =
        QGuiApplication::isRightToLeft() ? QStringLiteral("arrow_back") : QStringLiteral("arrow_forward");
    return QMaterialIcon::icon(name, icons->color(QMaterialIcon::Success));
}

bool LinkArrowStyle::installed()
{
    const QStyle *style = QApplication::style();
    if (qobject_cast<const LinkArrowStyle *>(style))
        return true;
    // Under an application style sheet the application's style is the
    // sheet's, and the style that was set is its child.
    return style->findChild<LinkArrowStyle *>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

void LinkArrowStyle::install()
{
    if (installed())
        return;
    // The dark theme sets Fusion and a style sheet; a light desktop keeps
    // the style the application object chose, whose key is its name.
    const QString key = isDarkTheme() ? QStringLiteral("Fusion") : QApplication::style()->objectName();
    QStyle *base = QStyleFactory::create(key);
    if (!base)
        return;
    QApplication::setStyle(new LinkArrowStyle(base));
}
