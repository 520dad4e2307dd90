/*
 * Plays the prompter's half of a D-Bus conversation that the caller drives. BeginPrompting stores
 * a Prompt with a key pair of its own and sends out the public key. PerformPrompt takes the
 * caller's public key, derives the shared key and marks the prompt as waiting by setting its type.
 * answer() or dismiss() clears that mark and sends the reply, and StopPrompting drops the prompt.
 * Incoming calls and the timer run from the Qt event loop, so a test has to keep it turning
 * between these steps.
 */
#include "support/keyring_prompter.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMessageAuthenticationCode>
#include <QStringList>
#include <QTimer>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

namespace kestrune::test {

namespace {

const QString prompterName = QStringLiteral("org.gnome.keyring.SystemPrompter");
const QString prompterPath = QStringLiteral("/org/gnome/keyring/Prompter");
const QString callbackInterface = QStringLiteral("org.gnome.keyring.internal.Prompter.Callback");
const QString protocolGroup = QStringLiteral("[sx-aes-1]");

// RFC 3526's 1536-bit MODP group, generator 2.
const char* const modp1536 =
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD"
    "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
    "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3DC2007CB8A163BF0598DA48361C55D39A69163FA8FD24CF5F"
    "83655D23DCA3AD961C62F356208552BB9ED529077096966D670C354E4ABC9804F1746C08CA237327FFFFFFFFFFFFFFFF";
constexpr int primeBytes = 1536 / 8;

struct BnFree {
    void operator()(BIGNUM* n) const { BN_clear_free(n); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
struct CtxFree {
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Throws instead of returning null, so callers can hand the result to OpenSSL unchecked.
Bn bignum()
{
    Bn n(BN_new());
    if (!n)
        throw std::runtime_error("out of memory");
    return n;
}

// Big-endian without leading zeros, so the length follows the value: 255 gives one byte, 256 gives
// two, and zero gives an empty array.
QByteArray bytesOf(const BIGNUM* n)
{
    QByteArray out(BN_num_bytes(n), '\0');
    BN_bn2bin(n, reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
        throw std::runtime_error("no random bytes");
    return out;
}

// HKDF-SHA256 without salt and info, 16 bytes: the exchange's AES key.
QByteArray hkdf16(const QByteArray& input)
{
    // The extract step: HKDF counts a missing salt as zeros of the hash's length, 32 bytes for
    // SHA-256.
    const QByteArray pseudoRandom =
        QMessageAuthenticationCode::hash(input, QByteArray(32, '\0'), QCryptographicHash::Sha256);
    // The expand step: with no info, the first block is the HMAC of the single counter byte 1. Its
    // 32 bytes cover the 16 needed, so no second block follows.
    return QMessageAuthenticationCode::hash(QByteArray(1, '\x01'), pseudoRandom, QCryptographicHash::Sha256).left(16);
}

// One side of the secret exchange: this prompter's key pair, and the key it shares with the caller
// once the caller's public key has come.
class SecretExchange {
public:
    SecretExchange() : prime_(bignum()), private_(bignum()), public_(bignum())
    {
        BIGNUM* prime = prime_.get();
        // BN_hex2bn fills the number it is pointed at when that is not null, so prime_ still owns
        // the result.
        BN_hex2bn(&prime, modp1536);
        std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
        Bn generator = bignum();
        BN_set_word(generator.get(), 2);
        // 2 .. p - 2
        Bn range = bignum();
        BN_copy(range.get(), prime_.get());
        BN_sub_word(range.get(), 3);
        // Draws from 0 up to p - 4, and adding 2 gives the range above. It leaves out the
        // exponents 0 and p - 1, which give the public key 1, and 1, which gives the generator
        // itself.
        BN_priv_rand_range(private_.get(), range.get());
        BN_add_word(private_.get(), 2);
        BN_mod_exp(public_.get(), generator.get(), private_.get(), prime_.get(), ctx.get());
    }

    // The exchange as the caller reads it (a key file), with `secret` sealed in it when given.
    QString text(const QByteArray* secret) const
    {
        QString out = protocolGroup + QStringLiteral("\npublic=")
                      + QString::fromLatin1(bytesOf(public_.get()).toBase64()) + QLatin1Char('\n');
        // key_ is empty until receive() has succeeded, and until then the text holds the public
        // key alone. Each sealing draws a new IV, sent unsealed beside the secret because the
        // caller needs it to decrypt.
        if (secret && !key_.isEmpty()) {
            const QByteArray iv = randomBytes(16);
            out += QStringLiteral("secret=") + QString::fromLatin1(seal(*secret, iv).toBase64())
                   + QStringLiteral("\niv=") + QString::fromLatin1(iv.toBase64()) + QLatin1Char('\n');
        }
        return out;
    }

    // Takes the caller's public key from its exchange; false when it has none.
    bool receive(const QString& exchange)
    {
        const QStringList lines = exchange.split(QLatin1Char('\n'));
        const auto line = std::find_if(lines.begin(), lines.end(), [](const QString& l) {
            return l.trimmed().startsWith(QLatin1String("public="));
        });
        if (line == lines.end())
            return false;
        // Skips the 7 characters of "public=". The line is not split at the equals sign, because
        // Base64 may end in that character too.
        const QByteArray peerBytes = QByteArray::fromBase64(line->trimmed().mid(7).toLatin1());
        if (peerBytes.isEmpty())
            return false;
        Bn peer(BN_bin2bn(reinterpret_cast<const unsigned char*>(peerBytes.constData()), peerBytes.size(), nullptr));
        std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
        Bn shared = bignum();
        // The caller reaches the same number from public_ and its own private exponent, so the
        // shared key never crosses the bus.
        BN_mod_exp(shared.get(), peer.get(), private_.get(), prime_.get(), ctx.get());
        // As long as the prime, with zeros in front.
        QByteArray input(primeBytes, '\0');
        // Without the padding, a shared number whose top byte is zero would give 191 bytes instead
        // of 192, and so a different AES key.
        BN_bn2binpad(shared.get(), reinterpret_cast<unsigned char*>(input.data()), primeBytes);
        key_ = hkdf16(input);
        return true;
    }

private:
    QByteArray seal(const QByteArray& secret, const QByteArray& iv) const
    {
        std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
        // CBC padding adds 1 to 16 bytes, so 16 extra are enough: a secret of 8 bytes seals to 16,
        // one of 16 bytes to 32. The resize at the end cuts off what was not written.
        QByteArray out(secret.size() + 16, '\0');
        int written = 0;
        int last = 0;
        auto* data = reinterpret_cast<unsigned char*>(out.data());
        if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                               reinterpret_cast<const unsigned char*>(key_.constData()),
                               reinterpret_cast<const unsigned char*>(iv.constData()))
                != 1
            || EVP_EncryptUpdate(ctx.get(), data, &written, reinterpret_cast<const unsigned char*>(secret.constData()),
                                 secret.size())
                   != 1
            || EVP_EncryptFinal_ex(ctx.get(), data + written, &last) != 1)
            throw std::runtime_error("cannot seal the secret");
        out.resize(written + last);
        return out;
    }

    Bn prime_;
    Bn private_;
    Bn public_;
    QByteArray key_;
};

}  // namespace

struct KeyringPrompter::Prompt {
    QString caller;
    QString callback;
    SecretExchange exchange;
    // What PerformPrompt asked ("password", "confirm"); empty while nothing waits for an answer.
    QString type;
};

KeyringPrompter::KeyringPrompter() = default;

KeyringPrompter::~KeyringPrompter()
{
    // The session connection is shared by the whole process, so the path and the name are given
    // back for a later prompter to take.
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(prompterPath);
    bus.unregisterService(prompterName);
}

bool KeyringPrompter::serve()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name, so a caller that sees the name appear also finds
    // the object behind it.
    return bus.isConnected() && bus.registerObject(prompterPath, this, QDBusConnection::ExportAllSlots)
           && bus.registerService(prompterName);
}

// A prompt that has only begun, or has already been answered, has an empty type and does not
// count.
int KeyringPrompter::waiting() const
{
    return static_cast<int>(
        std::count_if(prompts_.begin(), prompts_.end(), [](const auto& p) { return !p->type.isEmpty(); }));
}

// The bus name is part of the key because two callers may use the same object path. Null when
// nothing matches. The pointer stays good while prompts_ grows, since the vector holds pointers,
// but not after StopPrompting erases the prompt.
KeyringPrompter::Prompt* KeyringPrompter::find(const QString& caller, const QString& callback)
{
    for (const auto& prompt : prompts_)
        if (prompt->caller == caller && prompt->callback == callback)
            return prompt.get();
    return nullptr;
}

// An empty reply opens the conversation; "yes" and "no" end a wait. The call does not block, so
// the loops in answer() and dismiss() run on without the receiver.
void KeyringPrompter::ready(const Prompt& prompt, const QString& reply, const QString& exchange)
{
    QDBusMessage call = QDBusMessage::createMethodCall(prompt.caller, prompt.callback, callbackInterface,
                                                       QStringLiteral("PromptReady"));
    call << reply << QVariant::fromValue(QVariantMap()) << exchange;
    QDBusConnection::sessionBus().asyncCall(call);
}

void KeyringPrompter::BeginPrompting(const QDBusObjectPath& callback)
{
    auto prompt = std::make_unique<Prompt>();
    prompt->caller = message().service();
    prompt->callback = callback.path();
    const QString caller = prompt->caller;
    const QString path = prompt->callback;
    prompts_.push_back(std::move(prompt));
    // After this call's reply: the prompter is ready, and says its half of the exchange.
    QTimer::singleShot(0, this, [this, caller, path] {
        // Looks the prompt up again instead of keeping a pointer, because StopPrompting may have
        // erased it before the timer fires. Nothing is sent then.
        if (Prompt* p = find(caller, path))
            ready(*p, QString(), p->exchange.text(nullptr));
    });
}

void KeyringPrompter::PerformPrompt(const QDBusObjectPath& callback, const QString& type, const QVariantMap&,
                                    const QString& exchange)
{
    Prompt* prompt = find(message().service(), callback.path());
    if (!prompt) {
        sendErrorReply(QDBusError::Failed, QStringLiteral("Not begun prompting for this prompt callback"));
        return;
    }
    // Comes before the type is set, so a refused exchange does not put the prompt in the waiting
    // state.
    if (!prompt->exchange.receive(exchange)) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Invalid secret exchange received"));
        return;
    }
    // An empty type would mean that nothing waits, and answer() would pass the prompt over, so it
    // is stored as "confirm". This call returns at once; the user's reply goes out later through
    // ready().
    prompt->type = type.isEmpty() ? QStringLiteral("confirm") : type;
}

void KeyringPrompter::StopPrompting(const QDBusObjectPath& callback)
{
    const QString caller = message().service();
    const QString path = callback.path();
    prompts_.erase(std::remove_if(prompts_.begin(), prompts_.end(),
                                  [&](const auto& p) { return p->caller == caller && p->callback == path; }),
                   prompts_.end());
    // Sent even when no stored prompt matched.
    QDBusMessage done = QDBusMessage::createMethodCall(caller, path, callbackInterface, QStringLiteral("PromptDone"));
    QDBusConnection::sessionBus().asyncCall(done);
}

void KeyringPrompter::answer(const QString& password)
{
    const QByteArray secret = password.toUtf8();
    for (const auto& prompt : prompts_) {
        if (prompt->type.isEmpty())
            continue;
        // Read before the type is cleared. Once cleared, a second answer() skips this prompt until
        // another PerformPrompt sets a type.
        const bool asksPassword = prompt->type == QLatin1String("password");
        prompt->type.clear();
        ready(*prompt, QStringLiteral("yes"), prompt->exchange.text(asksPassword ? &secret : nullptr));
    }
}

// The prompt stays in the list with its keys, so the caller can ask again on the same callback
// until it calls StopPrompting.
void KeyringPrompter::dismiss()
{
    for (const auto& prompt : prompts_) {
        if (prompt->type.isEmpty())
            continue;
        prompt->type.clear();
        ready(*prompt, QStringLiteral("no"), prompt->exchange.text(nullptr));
    }
}

}  // namespace kestrune::test
