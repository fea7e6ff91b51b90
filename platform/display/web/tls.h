// The display's TLS: the certificate and key it serves with, and the names they are for.
#pragma once

#include <boost/asio/ssl/context.hpp>

#include <memory>
#include <string>
#include <vector>

namespace qx::web {

// A server context with the PEM certificate chain in `certFile` and the private key in
// `keyFile`; null with `error` when either cannot be read or the key is not the
// certificate's.
std::unique_ptr<boost::asio::ssl::context>
MakeTlsContext(const std::string& certFile, const std::string& keyFile, std::string& error);

// The host names and addresses the context's certificate is for: its subject's common name
// and its alternative names.
std::vector<std::string> CertificateNames(boost::asio::ssl::context& context);

} // namespace qx::web
