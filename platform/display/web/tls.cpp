// Loading the certificate and key, and reading the certificate's names.
#include "tls.h"

#include <boost/asio/ip/address.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qx::web {

namespace ssl = boost::asio::ssl;

namespace {

// Why `file` cannot be used as `what`: the system's reason when it cannot be read, else that
// its contents are not one, with OpenSSL's word for it.
std::string Reason(const std::string& file, const char* what, const boost::system::error_code& ec) {
    ERR_clear_error();
    if (std::FILE* f = std::fopen(file.c_str(), "rb"))
        std::fclose(f);
    else
        return std::strerror(errno);
    return std::string("it holds no usable PEM ") + what + " (" + ec.message() + ")";
}

} // namespace

std::unique_ptr<ssl::context> MakeTlsContext(const std::string& certFile,
                                             const std::string& keyFile, std::string& error) {
    auto context = std::make_unique<ssl::context>(ssl::context::tls_server);
    boost::system::error_code ec;
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                             ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                             ssl::context::no_tlsv1_1 | ssl::context::single_dh_use,
                         ec);
    // The key first: a certificate that is not its own then leaves the context without a
    // key, which the last check names as such.
    context->use_private_key_file(keyFile, ssl::context::pem, ec);
    if (ec) {
        error = "cannot use the key " + keyFile + ": " + Reason(keyFile, "private key", ec);
        return nullptr;
    }
    context->use_certificate_chain_file(certFile, ec);
    if (ec) {
        error =
            "cannot use the certificate " + certFile + ": " + Reason(certFile, "certificate", ec);
        return nullptr;
    }
    if (SSL_CTX_check_private_key(context->native_handle()) != 1) {
        ERR_clear_error();
        error = "the key " + keyFile + " does not belong to the certificate " + certFile;
        return nullptr;
    }
    return context;
}

std::vector<std::string> CertificateNames(ssl::context& context) {
    std::vector<std::string> names;
    X509* cert = SSL_CTX_get0_certificate(context.native_handle());
    if (!cert)
        return names;
    std::array<char, 256> cn{};
    if (X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, cn.data(),
                                  static_cast<int>(cn.size())) > 0)
        names.emplace_back(cn.data());
    auto* alt =
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; alt && i < sk_GENERAL_NAME_num(alt); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(alt, i);
        if (name->type == GEN_DNS) {
            const ASN1_STRING* s = name->d.dNSName;
            names.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                               static_cast<size_t>(ASN1_STRING_length(s)));
        } else if (name->type == GEN_IPADD) {
            const ASN1_STRING* s = name->d.iPAddress;
            const unsigned char* bytes = ASN1_STRING_get0_data(s);
            if (ASN1_STRING_length(s) == 4) {
                boost::asio::ip::address_v4::bytes_type b;
                std::memcpy(b.data(), bytes, 4);
                names.push_back(boost::asio::ip::address_v4(b).to_string());
            } else if (ASN1_STRING_length(s) == 16) {
                boost::asio::ip::address_v6::bytes_type b;
                std::memcpy(b.data(), bytes, 16);
                names.push_back("[" + boost::asio::ip::address_v6(b).to_string() + "]");
            }
        }
    }
    GENERAL_NAMES_free(alt);
    return names;
}

} // namespace qx::web
