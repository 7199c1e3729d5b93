#include "TestTls.h"

#include <QSslCertificate>
#include <QSslKey>

#include <mutex>

namespace {

// Made once for the tests (openssl req -x509, P-256, subjectAltName IP:127.0.0.1).
constexpr char certificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIULqiK8cqTZpRHU0Esq7Xmt7r3JMwwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIwODE1NTc0MFoYDzIxMjYxMTE0
MTU1NzQwWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAQKg4PIWQ1Nlzp76hJMfw1dDm73zgoqKC2O5jRnJ7zbj8x4hBvqEvlE
fpk7Bao2zfwZdefSx63D343PaUilQGnLo2QwYjAdBgNVHQ4EFgQUX6Vi6mSRvd/P
spZ5tpWV0ifpmxwwHwYDVR0jBBgwFoAUX6Vi6mSRvd/PspZ5tpWV0ifpmxwwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IQDhpa8TeY7W/NrTI157ZMYeQ/lzfu9ACHZOAy2dVFPQrwIgeAZwopuQ3JnDa1Jb
Ea5eOAQhgmzSy1ySzxaUnEjKnb0=
-----END CERTIFICATE-----)";
constexpr char key[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQglGQpkUJ3Ovgsk6E6
+WT8i4bhnhzQYO37W6j8wzXy5vGhRANCAAQKg4PIWQ1Nlzp76hJMfw1dDm73zgoq
KC2O5jRnJ7zbj8x4hBvqEvlEfpk7Bao2zfwZdefSx63D343PaUilQGnL
-----END PRIVATE KEY-----)";

// Made the same way, and never added to any client's authorities.
constexpr char untrustedCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUIpetXtPJqUOnTWqn/r3mvoOecBwwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIwODIwMzcyNFoYDzIxMjYxMTE0
MjAzNzI0WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARBz9TtynoHVLpeDy/elcszR5xjV/fCqk4O5n3ZACCDkpP/h3AgyIwU
Nn0h1yMAwK/IbxLqzO9S5ahum/5+tnpPo2QwYjAdBgNVHQ4EFgQU0/wtgaqqWrxe
AJa6fqlvHFEda7UwHwYDVR0jBBgwFoAU0/wtgaqqWrxeAJa6fqlvHFEda7UwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IAnpSBqAcysvhUvoAZH9I7uqfvSoaaIsozudpz5R5JxgAiEA9vGvWIhEB03WL9Se
f8ygdoiG5EQk+mdQ265bwkZ9680=
-----END CERTIFICATE-----)";
constexpr char untrustedKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg/e/hAGUzJnu1uYpG
MhO0U6mFmwia0pu6ib4v+kLFYIyhRANCAARBz9TtynoHVLpeDy/elcszR5xjV/fC
qk4O5n3ZACCDkpP/h3AgyIwUNn0h1yMAwK/IbxLqzO9S5ahum/5+tnpP
-----END PRIVATE KEY-----)";

QSslCertificate testCertificate()
{
    return QSslCertificate(QByteArray(certificate));
}

QSslConfiguration serving(const char* pemCertificate, const char* pemKey)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(QByteArray(pemCertificate)));
    configuration.setPrivateKey(QSslKey(QByteArray(pemKey), QSsl::Ec));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

}

QSslConfiguration TestTls::serverConfiguration()
{
    return serving(certificate, key);
}

QSslConfiguration TestTls::untrustedServerConfiguration()
{
    return serving(untrustedCertificate, untrustedKey);
}

void TestTls::trustTheTestServers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(testCertificate());
        QSslConfiguration::setDefaultConfiguration(configuration);
    });
}
