// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit2.h"

#include "controls/HandlerGuard.h"
#include "controls/TStaticText.h"
#include "core/Version.h"
#include "ui/Author.h"
#include "ui/HelpLinks.h"
#include "ui/HelpText.h"
#include "ui/TaskbarState.h"
#include "ui/WindowLook.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace {

constexpr int HintDuration = 2500;

void paintTeal(QWidget *widget, const QColor &text)
{
    QPalette palette = widget->palette();
    for (auto role : {QPalette::Window, QPalette::Base})
        palette.setColor(role, VclColor::Teal);
    for (auto role : {QPalette::WindowText, QPalette::Text})
        palette.setColor(role, text);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QPlainTextEdit *createMemo(QWidget *parent, const QString &name)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setFont(vclFont(QStringLiteral("MS Sans Serif"), 13));
    paintTeal(memo, VclColor::Yellow);
    return memo;
}

TStaticText *createLink(QWidget *parent, const QString &name, const QRect &place)
{
    auto *link = new TStaticText(parent);
    link->setObjectName(name);
    link->setGeometry(place);
    link->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    link->setCursor(Qt::PointingHandCursor);
    QFont font = vclFont(QStringLiteral("MS Sans Serif"), 13);
    font.setUnderline(true);
    link->setFont(font);
    link->setToolTipDuration(HintDuration);
    paintTeal(link, VclColor::Lime);
    return link;
}

// The longest run of blanks in a line; no match when the line holds none.
QRegularExpressionMatch longestBlankRun(const QString &line)
{
    QRegularExpressionMatch longest;
    for (const auto &run : QRegularExpression(QStringLiteral(" +")).globalMatch(line)) {
        if (run.capturedLength() > longest.capturedLength())
            longest = run;
    }
    return longest;
}

// The header's last line holds the town and the date with a run of blanks between them that is
// wider than the panel, so the date would wrap below the panel, out of sight. Narrowing the
// blanks of that run keeps the text as it is and puts the date on the town's line, as far in
// from the right edge as the town is from the left.
void fitHeaderLine(QPlainTextEdit *memo)
{
    const QTextBlock block = memo->document()->lastBlock();
    const QString line = block.text();
    const QRegularExpressionMatch run = longestBlankRun(line);
    if (!run.hasMatch())
        return;
    const QFontMetricsF metrics(memo->font());
    const qreal indent = metrics.horizontalAdvance(line.left(line.indexOf(line.trimmed())));
    const qreal width = memo->contentsRect().width() - 2 * memo->document()->documentMargin() - 1;
    const qreal spacing =
        (width - indent - metrics.horizontalAdvance(line)) / qreal(run.capturedLength());
    if (spacing >= 0)
        return;
    QTextCharFormat narrow;
    narrow.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    narrow.setFontLetterSpacing(qMax(spacing, 1 - metrics.horizontalAdvance(QLatin1Char(' '))));
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + int(run.capturedStart()));
    cursor.setPosition(block.position() + int(run.capturedEnd()), QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(narrow);
}

// The mail link stands on the header's last line, between the town and the date, and shares
// their baseline: the header's text moves up by the difference, taken off its margin (an edit
// control of the time kept its text about a pixel inside its border, as this leaves it).
void alignWithLink(QPlainTextEdit *header, const QLabel *link)
{
    const QTextBlock last = header->document()->lastBlock();
    const int lineTop = header->cursorRect(QTextCursor(last)).top();
    if (last.layout()->lineCount() == 0)
        return;
    const int headerBaseline =
        header->y() + header->frameWidth() + lineTop + qRound(last.layout()->lineAt(0).ascent());
    const int linkBaseline = link->y() + link->contentsRect().top() + link->fontMetrics().ascent();
    const qreal margin = header->document()->documentMargin() + (linkBaseline - headerBaseline);
    header->document()->setDocumentMargin(qMax<qreal>(0, margin));
}

} // namespace

TForm2::TForm2(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Помощь"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(392, 423);
    setFont(windowFont());
    setPalette(classicPalette());
    // Closing the main window ends the program even while this one is shown.
    setAttribute(Qt::WA_QuitOnClose, false);

    createMemos();
    createStaticTexts();
    alignWithLink(Memo2, SText_Post);
    fitHeaderLine(Memo2);
    Memo1->setFocus();
    FormCreate();
    centerOnDesktop(this);
}

void TForm2::createMemos()
{
    Memo1 = createMemo(this, QStringLiteral("Memo1"));
    Memo1->setGeometry(rect());
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The memo's teal and yellow are for its text; the scroll bar keeps the system's colours.
    Memo1->verticalScrollBar()->setPalette(classicPalette());
    Memo1->setTabChangesFocus(true);
    Memo1->setPlainText(usageText());
    Memo1->setAccessibleName(QStringLiteral("Как пользоваться программой"));
    Memo1->installEventFilter(this);

    Memo2 = createMemo(this, QStringLiteral("Memo2"));
    Memo2->setGeometry(1, 1, 373, 74);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A flat one-pixel frame in the window-frame colour instead of the sunken edge.
    Memo2->setFrameStyle(QFrame::Box | QFrame::Plain);
    Memo2->setLineWidth(1);
    QPalette frame = Memo2->palette();
    frame.setColor(QPalette::WindowText, Qt::black);
    Memo2->setPalette(frame);
    Memo2->setPlainText(headerText());
    Memo2->setAccessibleName(QStringLiteral("Город и дата"));
    // The header is no tab stop and shows neither a text cursor nor a selection.
    Memo2->setFocusPolicy(Qt::ClickFocus);
    Memo2->setTextInteractionFlags(Qt::NoTextInteraction);
    Memo2->viewport()->setCursor(Qt::ArrowCursor);
    Memo2->installEventFilter(this);
}

void TForm2::createStaticTexts()
{
    SText_PName = new QLabel(QString::fromUtf8(ApplicationTitle), this);
    SText_PName->setObjectName(QStringLiteral("SText_PName"));
    SText_PName->setAccessibleName(QStringLiteral("Название программы: ") +
                                   QString::fromUtf8(ApplicationTitle));
    QFont titleFont = vclFont(QStringLiteral("Times New Roman"), 20);
    titleFont.setBold(true);
    SText_PName->setFont(titleFont);
    paintTeal(SText_PName, VclColor::Aqua);
    SText_PName->move(67, 8);
    SText_PName->adjustSize();

    SText_Post = createLink(this, QStringLiteral("SText_Post"), QRect(80, 51, 200, 16));
    SText_Post->setText(QString::fromUtf8(AuthorFullName));
    connect(SText_Post, &TStaticText::clicked, this, guardedSlot(this, &TForm2::SText_PostClick));

    SText_Site = createLink(this, QStringLiteral("SText_Site"), QRect(80, 32, 200, 16));
    connect(SText_Site, &TStaticText::clicked, this, guardedSlot(this, &TForm2::SText_SiteClick));
}

void TForm2::FormCreate()
{
    const QString host = QString::fromUtf8(AuthorSiteHost);
    SText_Site->setText(host);
    SText_Site->setToolTip(QStringLiteral("Посетить сайт:  ") + host);
    SText_Post->setToolTip(QStringLiteral("Написать мне:  ") + QString::fromUtf8(AuthorEmail));
    // The hints say what the links are for; a screen reader has no pointer to show them.
    SText_Site->setAccessibleName(SText_Site->toolTip().simplified());
    SText_Post->setAccessibleName(SText_Post->toolTip().simplified());
}

void TForm2::SText_SiteClick()
{
    QDesktopServices::openUrl(linkUrl(siteTarget(QString::fromUtf8(AuthorSiteHost))));
}

void TForm2::SText_PostClick()
{
    QDesktopServices::openUrl(
        linkUrl(mailTarget(QString::fromUtf8(AuthorEmail), QString::fromUtf8(ApplicationTitle))));
}

void TForm2::FormKeyDown(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
}

void TForm2::Memo2Enter()
{
    Memo1->setFocus(Qt::OtherFocusReason);
}

void TForm2::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    skipTaskbar(this);
}

// The window sees every key before the control that has the focus, and lets it through.
bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        FormKeyDown(static_cast<QKeyEvent *>(event));
    else if (watched == Memo2 && event->type() == QEvent::FocusIn)
        Memo2Enter();
    return QWidget::eventFilter(watched, event);
}
