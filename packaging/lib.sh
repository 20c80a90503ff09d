# shellcheck shell=bash
# The facts that the project's scripts share, each read from the one file
# that states it, so that no script keeps a copy of its own; the one step
# that the release command and its test share; what the packing scripts
# share; and the way every script but verify (which is a single file,
# copied on its own) reports a fault.  Sourced, not run: `. packaging/lib.sh`
# from the top of the source, or beside the script's own path.
#
#   fail MESSAGE...      says MESSAGE on standard error, after the script's
#                        name (labirynt_me, set by the script) or, for a
#                        test, FAIL, and stops the script with status 1
#   fail_later MESSAGE...
#                        says MESSAGE as fail does, and lets a test go on to
#                        find every fault: it sets status=1, the status
#                        that the test ends with
#   labirynt_changelog [CHANGELOG]
#                        reads CHANGELOG.md's headings as the build does
#                        (cmake/Version.cmake): sets labirynt_version,
#                        X.Y.Z for a release or X.Y.Z+dev under
#                        "## Unreleased", and labirynt_date, the newest
#                        release's YYYY-MM-DD; says what is out of form and
#                        returns 1
#   labirynt_tools       packaging/tools.control's list of tools, one line,
#                        as apt-get satisfy takes it with -P PROFILES
#   labirynt_maintainer [CONTROL]
#                        exports DEBFULLNAME and DEBEMAIL, the Maintainer of
#                        CONTROL (debian/control by default), where the
#                        caller has not set them
# (The control files are read by packaging/control, on libdpkg-perl.)
#   labirynt_signer MAINTAINER
#                        exports DEBFULLNAME and DEBEMAIL, as dch takes
#                        them, from MAINTAINER, "Name <address>"
#   labirynt_release_workflows
#                        the release workflows of CMakePresets.json
#                        ("release" and "release-TARGET"), one a line, as
#                        cmake reads them
#   labirynt_subids USER gives USER a range of subordinate uids and gids
#                        where it has none, after every range given out:
#                        user namespaces of root (sbuild, autopkgtest,
#                        verify's sandbox) map their ids into it
#   labirynt_sign_checksums KEY FOLDER...
#                        signs each release FOLDER's SHA256SUMS with the
#                        OpenPGP key KEY (a fingerprint, as gpg's
#                        --local-user takes it): SHA256SUMS.asc beside it,
#                        a detached signature that gpgv checks against the
#                        published key.  The key stays in the release
#                        maker's keyring (or on a card).  A folder whose
#                        files are not as its SHA256SUMS says is refused
#   labirynt_pack_conf PACK_CONF
#                        sets the build's settings for packing, each a
#                        variable, as cmake/Release.cmake writes them into
#                        PACK_CONF; stops (status 2) where one is missing
#                        or unknown
#   labirynt_normalise FOLDER
#                        gives every file and folder under FOLDER the
#                        release's time (SOURCE_DATE_EPOCH) and plain modes
#   labirynt_dch_date CHANGELOG EPOCH
#                        dates the newest entry of a Debian changelog at
#                        EPOCH, where dch wrote the time it ran
labirynt_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

fail() {
	echo "${labirynt_me:-FAIL}: $*" >&2
	exit 1
}

fail_later() {
	echo "${labirynt_me:-FAIL}: $*" >&2
	# shellcheck disable=SC2034 # the caller's, which it exits with
	status=1
}

# shellcheck disable=SC2034 # labirynt_version and labirynt_date are the caller's
labirynt_changelog() {
	local file=${1:-$labirynt_top/CHANGELOG.md} line newest='' release='' form='"## VERSION (YYYY-MM-DD)"'
	labirynt_version='' labirynt_date=''
	while IFS= read -r line || [ -n "$line" ]; do
		# As cmake reads it: a carriage return is no part of a line.
		line=${line//$'\r'/}
		[[ $line == '## '* ]] || continue
		newest=${newest:-$line}
		[[ $line != '## '[0-9]* ]] || { release=$line && break; }
	done <"$file" || return 1
	[[ $release =~ ^'## '([0-9]+\.[0-9]+\.[0-9]+)' ('([0-9]{4}-[0-9]{2}-[0-9]{2})')'$ ]] ||
		{ echo "$file: the newest release heading is \"$release\", not $form" >&2 && return 1; }
	if [ "$newest" = "## Unreleased" ]; then
		labirynt_version=${BASH_REMATCH[1]}+dev
	elif [ "$newest" = "$release" ]; then
		labirynt_version=${BASH_REMATCH[1]}
	else
		echo "$file: \"$newest\" is neither $form nor \"## Unreleased\"" >&2 && return 1
	fi
	labirynt_date=${BASH_REMATCH[2]}
}

labirynt_tools() {
	perl "$labirynt_top/packaging/control" tools
}

labirynt_signer() {
	DEBFULLNAME=${1% <*} DEBEMAIL=${1##*<}
	DEBEMAIL=${DEBEMAIL%>}
	export DEBFULLNAME DEBEMAIL
}

# shellcheck disable=SC2120 # CONTROL is optional: most callers take debian/control's
labirynt_maintainer() {
	[ -z "${DEBFULLNAME:-}" ] || [ -z "${DEBEMAIL:-}" ] || return 0
	local maintainer
	maintainer=$(perl "$labirynt_top/packaging/control" maintainer ${1:+"$1"}) || return 1
	labirynt_signer "$maintainer"
}

labirynt_release_workflows() {
	(cd "$labirynt_top" && cmake --list-presets=workflow) |
		sed -n 's/^  "\(release\(-[^"]*\)\{0,1\}\)".*/\1/p'
}

labirynt_subids() {
	local user=$1 kind from
	for kind in uid gid; do
		grep -q "^$user:" "/etc/sub$kind" 2>/dev/null && continue
		from=$(awk -F: '{ end = $2 + $3; if (end > last) last = end } END { print (last > 100000 ? last : 100000) }' \
			"/etc/sub$kind" 2>/dev/null || echo 100000)
		usermod "--add-sub${kind}s" "$from-$((from + 65535))" "$user"
		echo "$user's subordinate ${kind}s are $from-$((from + 65535))"
	done
}

labirynt_sign_checksums() {
	local key=$1 folder
	shift
	for folder; do
		[ -f "$folder/SHA256SUMS" ] || { echo "signing: $folder holds no SHA256SUMS" >&2 && return 1; }
		# A signature vouches for every file it lists, as listed.
		(cd "$folder" && sha256sum --check --strict --quiet SHA256SUMS) ||
			{ echo "signing: $folder does not match its SHA256SUMS" >&2 && return 1; }
		rm -f "$folder/SHA256SUMS.asc"
		gpg --batch --yes --local-user "$key" --armor --detach-sign \
			--output "$folder/SHA256SUMS.asc" "$folder/SHA256SUMS" || return 1
		echo "signed: $folder/SHA256SUMS.asc"
	done
}

# The settings are data: each line is KEY=VALUE, and the value is taken as
# it stands, quotes, dollars and backslashes included.
labirynt_pack_conf() {
	local conf=$1 key line
	local settings="name version tag product_version deb_version commit time source_archive msi deb record"
	settings+=" source build archive format cmake docdir map deb_arch record_arch profile"
	for key in $settings; do
		unset "$key"
	done
	while IFS= read -r line || [ -n "$line" ]; do
		key=${line%%=*}
		case " $settings " in
		*" $key "*) printf -v "$key" '%s' "${line#*=}" ;;
		*) echo "pack: $conf: unknown setting '$key'" >&2 && exit 2 ;;
		esac
	done <"$conf"
	for key in $settings; do
		[ -n "${!key+set}" ] || { echo "pack: $conf: no setting '$key'" >&2 && exit 2; }
	done
}

labirynt_normalise() {
	chmod -R u+rwX,go=rX "$1"
	find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

labirynt_dch_date() {
	sed -i "0,/^\( -- .*>  \).*\$/s//\1$(date -R -d "@$2")/" "$1"
}
