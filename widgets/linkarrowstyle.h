#pragma once

#include <QProxyStyle>

// The application's style, with the program's own arrow on command-link
// buttons. The style's arrow comes from the desktop's icon theme, and the
// first look-up there reads the theme's whole index and searches each of its
// folders: the largest single cost of building the console window, paid
// before it shows.
class LinkArrowStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit LinkArrowStyle(QStyle *base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

    // The arrow a command link shows, drawn from the icon font.
    static QIcon arrow();

    // Puts the application's style under a LinkArrowStyle unless it is one
    // already. Call it after the theme has chosen the style: a style set
    // later replaces it.
    static void install();
    static bool installed();
};
