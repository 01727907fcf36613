#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// A piece of a paragraph in blank mode: hidden (to be filled from memory) or shown.
struct BlankToken
{
    QString text;
    bool isBlank = false;

    bool operator==(const BlankToken &) const = default;
};
Q_DECLARE_TYPEINFO(BlankToken, Q_RELOCATABLE_TYPE);

/// The tokens of one paragraph; concatenated they give the paragraph, and neighbours differ in isBlank.
using BlankParagraph = QList<BlankToken>;

/// A clause: a maximal run of a paragraph free of blank punctuation.
struct BlankChunk
{
    qsizetype start = 0;
    qsizetype length = 0;

    bool operator==(const BlankChunk &) const = default;
};
Q_DECLARE_TYPEINFO(BlankChunk, Q_RELOCATABLE_TYPE);

/// SplitMix64: small, seedable, and the same sequence on every platform and standard library.
class SeededRandom
{
public:
    explicit SeededRandom(quint64 seed)
        : m_state(seed)
    { }

    quint64 nextU64();
    /// Uniform in [0, 1), 53 bits.
    double nextDouble();

private:
    quint64 m_state;
};

/// Chooses the clauses of an answer that blank mode hides, at five hint levels:
/// 0 everything, 1 all after the first sentence, 2 the longest clauses up to 70 per cent,
/// 3 the longest clauses up to 30 per cent, 4 every clause but its first character.
class BlankGenerator
{
public:
    static constexpr int MinHintLevel = 0;
    static constexpr int MaxHintLevel = 4;
    static constexpr int DefaultHintLevel = 2;

    /// A level outside 0 to 4 (say, a damaged preference) reads as the default.
    static int normalizedHintLevel(int level);

    /// The paragraphs blank mode works on: TextMatcher::splitParagraphs, split at line feeds, trimmed,
    /// empty ones dropped.
    static QStringList paragraphsOf(const QString &correctAnswer);
    /// Seed for one question's blanks: now (ms) + index × 977 + shuffleCount × 31.
    static quint64 blankSeed(qint64 nowMs, int index, int shuffleCount);
    /// The blanks of one answer, one generator for all its paragraphs.
    static QList<BlankParagraph> blankTokensFor(const QString &correctAnswer, int hintLevel, quint64 seed);

    /// Blank-mode cache key of a question's blanks: "{index}-{level}-{shuffle}".
    static QString cacheKey(int index, int hintLevel, int shuffleCount);
    /// Key of one blank: "{index}-{paragraph}-{token}-{shuffle}" (no hint level).
    static QString blankKey(int index, int paragraph, int token, int shuffleCount);
    /// The prefix "{index}-" shared by a question's cache keys and blank keys.
    static QString questionKeyPrefix(int index);

    // ---- Steps, public for tests and tools. ----

    static BlankParagraph genBlankTokens(const QString &paragraph, int hintLevel, SeededRandom &random);
    /// The clauses of a paragraph, left to right.
    static QList<BlankChunk> collectChunks(const QString &paragraph);
    /// The characters that are never hidden and that separate clauses.
    static bool isBlankPunctuation(QChar ch);
    /// How many clause characters levels 2 and 3 hide at least: total × 0.7 or × 0.3, halves up,
    /// in integer arithmetic (45 × 0.7 = 31.5 gives 32). Other levels: total.
    static qint64 hideTarget(qint64 total, int hintLevel);
};
