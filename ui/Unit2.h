// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QPlainTextEdit;
class QLabel;
class TStaticText;

// The help window: the usage text under a header panel with the two links. Closing it only
// hides it, so it comes back as it was, in the same place and scrolled as before. A window of
// its own beside the main one (it may go behind it), kept out of the taskbar.
class TForm2 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    void FormCreate();
    void SText_SiteClick();
    void SText_PostClick();
    void FormKeyDown(const QKeyEvent *event);
    void Memo2Enter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // One taskbar entry, the main window's: the state is set again at every show.
    void showEvent(QShowEvent *event) override;

private:
    void createMemos();
    void createStaticTexts();

    QPlainTextEdit *Memo1 = nullptr;
    QPlainTextEdit *Memo2 = nullptr;
    QLabel *SText_PName = nullptr;
    TStaticText *SText_Site = nullptr;
    TStaticText *SText_Post = nullptr;
};
