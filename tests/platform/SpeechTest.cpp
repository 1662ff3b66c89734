// Speech below the screens: the voices of our languages, the settings file,
// what the settings do to an utterance, espeak-ng making real speech, and the
// engine's worker dropping speech that a newer utterance replaced.

#include "platform/gui/Speech.h"
#include "platform/FileIo.h"
#include "platform/gui/EspeakSpeech.h"
#include "platform/settings/SpeechSettings.h"
#include "platform/speech/EspeakSynthesizer.h"
#include "platform/speech/Voices.h"

#include "common/RecordingSpeech.h"
#include "common/TestConfigFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using platform::CSpeechAudio;
using platform::CSpeechSettings;

namespace
{

// Records the speech the engine would play.
class RecordingAudioOut : public platform::CSpeechAudioOut
{
  public:
    void Play(const CSpeechAudio& audio) override { played.push_back(audio); }
    void Stop() override { ++stops; }
    std::vector<CSpeechAudio> played;
    int stops = 0;
};

int Peak(const CSpeechAudio& audio)
{
    int peak = 0;
    for (const std::int16_t sample : audio.samples)
        peak = std::max(peak, std::abs(int(sample)));
    return peak;
}

double Seconds(const CSpeechAudio& audio)
{
    return double(audio.samples.size()) / audio.sampleRate;
}

// How many runs of exact silence at least `milliseconds` long the audio holds.
int SilentRuns(const CSpeechAudio& audio, int milliseconds)
{
    const std::size_t needed = std::size_t(milliseconds) * std::size_t(audio.sampleRate) / 1000;
    int runs = 0;
    std::size_t length = 0;
    for (const std::int16_t sample : audio.samples)
    {
        length = sample == 0 ? length + 1 : 0;
        runs += length == needed;
    }
    return runs;
}

bool HasVoice(const std::string& voice)
{
    platform::CEspeakSynthesizer synthesizer;
    CSpeechAudio audio;
    return synthesizer.Synthesize("a", voice, CSpeechSettings::kDefaultRate, audio);
}

// Whether libespeak-ng is mapped into this process.
bool EspeakLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("/proc/self/maps cannot be read");
    return maps.readAll().contains("libespeak-ng");
}

} // namespace

class SpeechTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    const TestConfigFolder m_config{m_dir.filePath("config")};
    RecordingSpeech* m_speech = nullptr;

  private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init()
    {
        m_speech = InstallRecordingSpeech();
        platform::SetSpeechSettings({});
    }

    void cleanup() { platform::SetSpeechEngine(nullptr); }

    // The program starts without espeak-ng and its sound libraries: the first
    // synthesiser opens it. First here, before any other test has spoken.
    void espeakIsLoadedOnlyWhenSpeechIsFirstUsed()
    {
        QVERIFY2(!EspeakLoaded(), "libespeak-ng is loaded before any speech");
        platform::CEspeakSynthesizer synthesizer;
        if (!synthesizer.IsAvailable())
            QSKIP("espeak-ng is not installed");
        QVERIFY(EspeakLoaded());
        CSpeechAudio audio;
        synthesizer.Synthesize("hund", "en", CSpeechSettings::kDefaultRate, audio);
        QVERIFY(EspeakLoaded());
    }

    void languagesHaveTheirVoices_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("voice");
        QTest::newRow("Norwegian file") << QByteArray("Norsk") << "nb";
        QTest::newRow("any case") << QByteArray("NORSK") << "nb";
        QTest::newRow("Windows-1252 name") << QByteArray("Bokm\xC5l") << "nb";
        QTest::newRow("English file") << QByteArray("English") << "en";
        QTest::newRow("Swedish") << QByteArray("Svenska") << "sv";
        QTest::newRow("nynorsk, spoken by the bokm\u00E5l voice") << QByteArray("Nynorsk") << "nb";
        QTest::newRow("Danish") << QByteArray("Dansk") << "da";
        QTest::newRow("Finnish") << QByteArray("Suomi") << "fi";
        QTest::newRow("German") << QByteArray("Deutsch") << "de";
        QTest::newRow("unknown language") << QByteArray("Klingon") << "";
        QTest::newRow("no language") << QByteArray("") << "";
        QTest::newRow("only the start of a name") << QByteArray("Nor") << "";
    }

    void languagesHaveTheirVoices()
    {
        QFETCH(QByteArray, language);
        QFETCH(QString, voice);
        QCOMPARE(QString::fromStdString(platform::VoiceForLanguage(language.toStdString())), voice);
    }

    void settingsFileIsRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("rate");
        const int normal = CSpeechSettings::kDefaultRate;
        QTest::newRow("as written") << QByteArray("speech=off\nrate=120\n") << false << 120;
        QTest::newRow("Windows line ends, spaces")
            << QByteArray(" speech = on \r\nrate= 200\r\n") << true << 200;
        QTest::newRow("empty file") << QByteArray() << true << normal;
        QTest::newRow("unknown keys are passed over")
            << QByteArray("volume=3\nspeech=off\n# note\n") << false << normal;
        QTest::newRow("slowest and fastest") << QByteArray("rate=80\n") << true << CSpeechSettings::kMinRate;
        QTest::newRow("rate too slow") << QByteArray("speech=off\nrate=79\n") << false << normal;
        QTest::newRow("rate too fast") << QByteArray("rate=251\n") << true << normal;
        QTest::newRow("rate not a number") << QByteArray("rate=fast\n") << true << normal;
        QTest::newRow("rate with trailing junk") << QByteArray("rate=120x\n") << true << normal;
        QTest::newRow("rate overflowing") << QByteArray("rate=99999999999999999999\n") << true << normal;
        QTest::newRow("on/off misspelt") << QByteArray("speech=yes\nrate=100\n") << true << 100;
        QTest::newRow("cut off after the key") << QByteArray("speech=off\nrate") << false << normal;
        QTest::newRow("binary bytes")
            << QByteArray("\x00\xFF\x01speech\x00=off\x80\x9F", 13) << true << normal;
        QTest::newRow("longer than any settings file")
            << QByteArray("speech=off\n") + QByteArray(5000, '#') << true << normal;
    }

    void settingsFileIsRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, enabled);
        QFETCH(int, rate);
        QFile file(m_dir.filePath("read.conf"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        const CSpeechSettings settings = platform::LoadSpeechSettings(file.fileName().toStdString());
        QCOMPARE(settings.enabled, enabled);
        QCOMPARE(settings.rate, rate);
    }

    void settingsFileRoundTrips_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("rate");
        QTest::newRow("off, slowest") << false << CSpeechSettings::kMinRate;
        QTest::newRow("on, fastest") << true << CSpeechSettings::kMaxRate;
        QTest::newRow("on, between") << true << 130;
    }

    void settingsFileRoundTrips()
    {
        QFETCH(bool, enabled);
        QFETCH(int, rate);
        const std::string path = platform::SpeechSettingsPath();
        QCOMPARE(QString::fromStdString(path), m_dir.filePath("config/vimlo/speech.conf"));
        QFile::remove(QString::fromStdString(path));
        QCOMPARE(platform::LoadSpeechSettings(path), CSpeechSettings());
        // The folder is made on the first save.
        platform::SaveSpeechSettings(path, {enabled, rate});
        QCOMPARE(platform::LoadSpeechSettings(path), (CSpeechSettings{enabled, rate}));
    }

    void savingWhereNoFolderCanBeMadeThrows()
    {
        QFile blocker(m_dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(
            platform::FileError,
            platform::SaveSpeechSettings(m_dir.filePath("blocker/vimlo/speech.conf").toStdString(),
                                         CSpeechSettings{}));
    }

    void settingsShapeTheUtterance_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("on") << true << 150 << QByteArray("Norsk")
                            << QStringList{"nb: hund bl\u00E5b\u00E6r sol"};
        QTest::newRow("the rate reaches the engine")
            << true << 90 << QByteArray("English") << QStringList{"en: hund bl\u00E5b\u00E6r sol"};
        QTest::newRow("off says nothing") << false << 150 << QByteArray("Norsk") << QStringList{};
        QTest::newRow("a language without a voice says nothing")
            << true << 150 << QByteArray("Klingon") << QStringList{};
    }

    void settingsShapeTheUtterance()
    {
        QFETCH(bool, enabled);
        QFETCH(int, rate);
        QFETCH(QByteArray, language);
        QFETCH(QStringList, said);
        platform::SetSpeechSettings({enabled, rate});
        m_speech->Clear();
        platform::SayWords({"hund",
                            "bl\xE5"
                            "b\xE6r",
                            "sol"},
                           language.toStdString());
        QCOMPARE(m_speech->said, said);
        if (!said.isEmpty())
            QCOMPARE(m_speech->rates, QList<int>{rate});
        else
            QVERIFY(m_speech->stops > 0); // what was being said stops too
    }

    void turningSpeechOffStopsIt()
    {
        m_speech->Clear();
        platform::SetSpeechSettings({false, 150});
        QCOMPARE(m_speech->stops, 1);
    }

    void espeakMakesAWordOfPlausibleLength_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("word");
        QTest::newRow("bokm\u00E5l") << "nb"
                                     << "hund";
        QTest::newRow("bokm\u00E5l, letters beyond ASCII") << "nb"
                                                           << "bl\u00E5b\u00E6r";
        QTest::newRow("English") << "en"
                                 << "dog";
        QTest::newRow("Swedish") << "sv"
                                 << "bj\u00F6rn";
        QTest::newRow("Danish") << "da"
                                << "\u00E6ble";
        QTest::newRow("Finnish") << "fi"
                                 << "tytt\u00F6";
        QTest::newRow("German") << "de"
                                << "m\u00E4dchen";
    }

    void espeakMakesAWordOfPlausibleLength()
    {
        QFETCH(QString, voice);
        QFETCH(QString, word);
        if (!HasVoice(voice.toStdString()))
            QSKIP("espeak-ng or this voice is not installed");
        platform::CEspeakSynthesizer synthesizer;
        CSpeechAudio audio;
        QVERIFY(synthesizer.Synthesize(word.toStdString(), voice.toStdString(), 150, audio));
        QVERIFY(audio.sampleRate >= 8000);
        QVERIFY2(Seconds(audio) > 0.15 && Seconds(audio) < 2.0, qPrintable(QString::number(Seconds(audio))));
        QVERIFY2(Peak(audio) > 3000, qPrintable(QString::number(Peak(audio))));

        // Slower speech of the same word is longer.
        CSpeechAudio slow;
        QVERIFY(
            synthesizer.Synthesize(word.toStdString(), voice.toStdString(), CSpeechSettings::kMinRate, slow));
        QVERIFY(slow.samples.size() > audio.samples.size());
    }

    void espeakRefusesAVoiceItDoesNotHave()
    {
        platform::CEspeakSynthesizer synthesizer;
        if (!synthesizer.IsAvailable())
            QSKIP("espeak-ng is not installed");
        CSpeechAudio audio;
        QVERIFY(!synthesizer.Synthesize("hund", "no-such-voice", 150, audio));
        QVERIFY(!synthesizer.Synthesize("hund", "", 150, audio));
    }

    void engineSaysTheWordsWithPausesBetween()
    {
        if (!HasVoice("nb"))
            QSKIP("espeak-ng or the bokm\u00E5l voice is not installed");
        auto out = std::make_unique<RecordingAudioOut>();
        RecordingAudioOut* played = out.get();
        platform::CEspeakSpeech engine(std::move(out));
        engine.Say({{"hund", "katt", "sol"}, "nb", 150});
        QTRY_COMPARE(played->played.size(), std::size_t(1));
        const CSpeechAudio& audio = played->played[0];
        QVERIFY(Peak(audio) > 3000);
        QCOMPARE(SilentRuns(audio, platform::CEspeakSpeech::kPauseMilliseconds), 2);
        QVERIFY(Seconds(audio) > 3 * 0.15 + 2 * platform::CEspeakSpeech::kPauseMilliseconds / 1000.0);
    }

    void aNewUtteranceReplacesTheOneBefore()
    {
        if (!HasVoice("nb"))
            QSKIP("espeak-ng or the bokm\u00E5l voice is not installed");
        auto out = std::make_unique<RecordingAudioOut>();
        RecordingAudioOut* played = out.get();
        platform::CEspeakSpeech engine(std::move(out));
        // Nothing the worker finishes reaches the player before the event loop
        // runs, so only the last utterance may be heard.
        engine.Say({{"hund", "katt", "sol", "hund", "katt", "sol"}, "nb", 150});
        engine.Stop();
        engine.Say({{"en", "to"}, "nb", 150});
        engine.Say({{"sol"}, "nb", 150});
        QTRY_COMPARE(played->played.size(), std::size_t(1));
        QCOMPARE(SilentRuns(played->played[0], platform::CEspeakSpeech::kPauseMilliseconds), 0);
        QVERIFY(played->stops >= 4); // each new utterance silenced the one before

        // Once heard, a new utterance is heard too.
        engine.Say({{"hund", "katt"}, "nb", 150});
        QTRY_COMPARE(played->played.size(), std::size_t(2));
        QCOMPARE(SilentRuns(played->played[1], platform::CEspeakSpeech::kPauseMilliseconds), 1);
    }

    // The listener hears of each word as its sound begins, in order, and of
    // the end once all has been played; a stop ends the telling.
    void engineFollowsTheWordsAsTheyAreHeard()
    {
        if (!HasVoice("nb"))
            QSKIP("espeak-ng or the bokm\u00E5l voice is not installed");
        auto out = std::make_unique<RecordingAudioOut>();
        RecordingAudioOut* played = out.get();
        platform::CEspeakSpeech engine(std::move(out));
        QList<int> heard;
        QList<qint64> at;
        QElapsedTimer clock;
        clock.start();
        platform::CUtterance utterance{{"hund", "katt", "sol"}, "nb", 150};
        utterance.onWord = [&](int index)
        {
            heard << index;
            at << clock.elapsed();
        };
        engine.Say(utterance);
        QTRY_COMPARE_WITH_TIMEOUT(heard, (QList<int>{0, 1, 2, -1}), 10000);
        QCOMPARE(played->played.size(), std::size_t(1));
        // Timers never fire early: each word waits for the one before and its pause.
        const qint64 pause = platform::CEspeakSpeech::kPauseMilliseconds;
        QVERIFY(at[1] - at[0] >= pause);
        QVERIFY(at[2] - at[1] >= pause);
        QVERIFY(at[3] - at[0] >= qint64(Seconds(played->played[0]) * 1000) - 1);

        heard.clear();
        engine.Say(utterance);
        QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty(), 10000);
        engine.Stop();
        const QList<int> beforeStop = heard;
        QTest::qWait(int(Seconds(played->played.back()) * 1000) + 200);
        QCOMPARE(heard, beforeStop);
        QVERIFY(!heard.contains(-1));
    }
};

QTEST_MAIN(SpeechTest)
#include "SpeechTest.moc"
