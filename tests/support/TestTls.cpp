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

QSslCertificate testCertificate()
{
    return QSslCertificate(QByteArray(certificate));
}

}

QSslConfiguration TestTls::serverConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(testCertificate());
    configuration.setPrivateKey(QSslKey(QByteArray(key), QSsl::Ec));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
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
